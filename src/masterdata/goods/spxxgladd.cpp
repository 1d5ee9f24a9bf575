/*
 * Runs the entry form for one new goods item, from opening to storage. Each time the dialog is
 * shown, formActivate reloads the lists, resets the fields through setValue and, for a paste,
 * fills them from an existing item through copyGoods. saveValue hands the input and any pending
 * picture to m_logic, then either closes with the new code or resets the form for another item.
 * The ctx() fields carry requests in and results out, so the order in which they are read and
 * overwritten matters.
 */
#include "masterdata/goods/spxxgladd.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/books/numbering.h"
#include "masterdata/goods/picture.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace jxc::masterdata {

TF_Spxxgl_Add::TF_Spxxgl_Add(QWidget *parent)
    : GoodsEditor(Mode::Add, QStringLiteral("TF_Spxxgl_Add"), QStringLiteral("增加商品"), parent)
{
    // textChanged, unlike textEdited, also fires for setText and clear, so setValue and copyGoods
    // trigger nameChanged too.
    connect(edtSpmc, &QLineEdit::textChanged, this, &TF_Spxxgl_Add::nameChanged);
}

void TF_Spxxgl_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; resetting then would wipe a half-typed item.
    if (!event->spontaneous())
        formActivate();
}

void TF_Spxxgl_Add::formActivate()
{
    m_saved = false;
    m_lastCode.clear();
    // 1. A goods id handed in by the list's paste.
    const QString copyId = ctx().gSubTag;
    // 2.-3.
    applyVisibility();
    ctx().gSeleKey.clear();
    // Overwrites the id handed in by the paste, which is why copyId is read first.
    ctx().gSubTag = provisionalMaterialKey();
    edtPlKey->clear();
    pnlClass->hide();
    pnlPick->hide();
    chkZp->setChecked(false);
    // A photo left by an editor that ended abnormally.
    pictures::dropScratch();
    // 4. The class tree.
    if (!loadClassTree()) {
        prompt().information(kGoodsAddClassFirstText);
        return;
    }
    // 5.-8.
    fillLists();
    positionClassTree();
    setValue();
    // 9. The opening warehouses.
    comCk->setItems(fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                  QStringLiteral("id")));
    if (comCk->count() == 0) {
        prompt().information(kGoodsAddWarehouseFirstText);
        return;
    }
    // Falls back to the first warehouse when the default name is not in the list.
    if (!comCk->selectText(getDefaultCkName()))
        comCk->setCurrentIndex(0);
    applyVisibility();
    // 10. A copy of the pasted goods.
    bool whole = false;
    // An empty or non-numeric tag leaves whole false and the form blank; "123" with gAddMode
    // "spxxgl" copies item 123.
    const qint64 id = copyId.toLongLong(&whole);
    if (whole && ctx().gAddMode == QLatin1String("spxxgl"))
        copyGoods(id);
    edtSpmc->setFocus();
}

void TF_Spxxgl_Add::setValue()
{
    m_pickMode = PickMode::Component;
    for (QLineEdit *e : {edtSpbh, edtSpmc, edtGgxh, edtCd, edtBz, edtTxm, edtPlKey})
        e->clear();
    comColor->setCurrentIndex(-1);
    comColor->setEditText(QString());
    comHjxx->setCurrentIndex(-1);
    comHjxx->setEditText(QString());
    edtZdkc->setText(QStringLiteral("0"));
    for (CurrencyEdit *e : {edtJj, edtSj, edtSj1, edtSj2, edtSj3, edtSj4, edtSj5, edtQckc, edtPjjj, edtCbze, edtJjgj})
        e->setValue(0);
    chkPl->setChecked(false);
    chkZp->setChecked(false);
    grpPl->hide();
    // On the first opening this runs before formActivate has filled the warehouse list, hence the
    // check.
    if (comCk->count() > 0)
        comCk->setCurrentIndex(0);
    setCommissionKind(0, 0);
    forgetPendingPicture();
    clearPicture();
    applyVisibility();
    PlxxLogic::clearProvisional(productKey());
    reloadMaterials();
}

void TF_Spxxgl_Add::classChosen()
{
    if (ctx().isNotOff(QStringLiteral("cs_spbh")))
        edtSpbh->setText(getNewGoodsSn(m_classKey));
}

void TF_Spxxgl_Add::nameChanged(const QString &name)
{
    if (ctx().isNotOff(QStringLiteral("cs_pyjm")))
        edtSpbh->setText(GoodsLogic::codeFromName(name));
}

// Fills only part of the form: the edtSj1 to edtSj5 prices, opening stock and picture keep the
// blank state from setValue, which must run first. An id without a row changes nothing.
void TF_Spxxgl_Add::copyGoods(qint64 id)
{
    const QVariantMap g = GoodsLogic::goodsRow(id);
    if (g.isEmpty())
        return;
    const GoodsClass c = GoodsClassLogic::classOfSn(g.value(QStringLiteral("gc_sn")).toString());
    if (c.exists()) {
        edtLb->setText(c.name);
        m_classSn = c.sn;
        m_classKey = c.cid;
        tvClass->selectKey(c.key);
    }
    edtSpbh->setText(getNewGoodsSn(m_classKey));
    // Fires nameChanged, so unless cs_pyjm is off the code proposed just above is replaced by one
    // built from the name.
    edtSpmc->setText(g.value(QStringLiteral("g_name")).toString());
    edtGgxh->setText(g.value(QStringLiteral("gg_name")).toString());
    // findText gives -1 for a unit not in the list, which leaves no unit selected.
    ComDw->setCurrentIndex(ComDw->findText(g.value(QStringLiteral("dw_name")).toString()));
    comColor->setEditText(g.value(QStringLiteral("color_name")).toString());
    comHjxx->setEditText(g.value(QStringLiteral("hj_name")).toString());
    edtZdkc->setText(QString::number(g.value(QStringLiteral("g_zdkc")).toInt()));
    edtJj->setValue(g.value(QStringLiteral("g_jj")).toDouble());
    edtSj->setValue(g.value(QStringLiteral("g_sj")).toDouble());
    edtCd->setText(g.value(QStringLiteral("g_sccs")).toString());
    edtBz->setText(g.value(QStringLiteral("g_bz")).toString());
}

void TF_Spxxgl_Add::saveValue()
{
    // A value being typed reaches its editor when the focus leaves it.
    btnSave->setFocus();
    // Needed because formActivate returns early without warehouses or classes but leaves the
    // window open.
    if (comCk->count() == 0) {
        prompt().information(kGoodsAddWarehouseFirstText);
        return;
    }
    // An empty code means nothing was stored; the entries stay for another try.
    const QString code = m_logic.saveNew(input(), pendingPicture());
    if (code.isEmpty())
        return;
    m_lastCode = code;
    // The picture is stored (or was none); nothing is pending any more.
    m_picSource.clear();
    m_picFromCamera = false;
    // The "cgjh" tag is replaced by the code, so a caller has to set it again before the next
    // opening.
    if (ctx().gSeleValue == QLatin1String("cgjh")) {
        ctx().gSeleValue = code;
        m_saved = true;
        accept();
        return;
    }
    // Ready for the next item of the same class.
    setValue();
    // setValue blanked the code but kept the class, so the next code can be proposed from it.
    if (!m_classSn.isEmpty())
        classChosen();
    edtSpmc->setFocus();
}

void TF_Spxxgl_Add::btnClearPicClick()
{
    // Asks only for a camera picture whose file still exists; declining keeps it pending.
    if (m_picFromCamera && QFileInfo::exists(m_picSource)) {
        if (!prompt().question(kPictureDeleteQuestion))
            return;
    }
    forgetPendingPicture();
    clearPicture();
}

} // namespace jxc::masterdata

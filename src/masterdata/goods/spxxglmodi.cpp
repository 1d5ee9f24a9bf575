/*
 * Loads an existing goods row into the inherited editor at each showing and hands the edited
 * values to the logic for saving. m_id tells the save which row to change, while m_codeBefore
 * keeps the code as loaded, so pictures are still found while the user types another one. A
 * picture picked but not yet saved is tracked by m_picSource and m_picFromCamera, apart from the
 * stored one.
 */
#include "masterdata/goods/spxxglmodi.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/goods/picture.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace jxc::masterdata {

TF_Spxxgl_Modi::TF_Spxxgl_Modi(QWidget *parent)
    : GoodsEditor(Mode::Modify, QStringLiteral("TF_Spxxgl_Modi"), QStringLiteral("修改商品"), parent)
{
}

void TF_Spxxgl_Modi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Loading again then would overwrite what the user has typed.
    if (!event->spontaneous())
        formActivate();
}

void TF_Spxxgl_Modi::formActivate()
{
    m_saved = false;
    m_pickMode = PickMode::Component;
    // Filled again once the row is found, so a failed load does not leave an earlier item's code
    // here.
    ctx().gSubTag.clear();
    pnlClass->hide();
    pnlPick->hide();
    edtPlKey->clear();
    pictures::dropScratch();
    // An empty m_picSource is what btnClearPicClick reads as "no unsaved picture", so it is reset
    // together with the camera flag.
    m_picSource.clear();
    m_picFromCamera = false;
    {
        // The blocker keeps this reset from reaching handlers of the box; it ends with the braces,
        // so the later setChecked signals normally.
        const QSignalBlocker block(chkPl);
        chkPl->setChecked(false);
    }
    // The lists come before the row's values, because the unit is searched among the entries of
    // ComDw below.
    fillLists();
    loadClassTree();
    positionClassTree();

    const QVariantMap g = GoodsLogic::goodsRowOfCode(ctx().gSeleMode);
    if (g.isEmpty()) {
        prompt().information(kGoodsGoneText);
        // This runs inside showEvent, so the rejection is queued until control is back in the
        // event loop instead of closing a window that is still being shown.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // A column absent from the row reads as empty text here, and as 0 through number.
    auto text = [&g](const char *column) { return g.value(QString::fromLatin1(column)).toString(); };
    auto number = [&g](const char *column) { return g.value(QString::fromLatin1(column)).toDouble(); };
    m_id = g.value(QStringLiteral("id")).toLongLong();
    m_classSn = text("gc_sn");
    m_classKey = g.value(QStringLiteral("gc_cid")).toInt();
    edtLb->setText(text("gc_name"));
    m_codeBefore = text("g_sn").trimmed();
    edtSpbh->setText(m_codeBefore);
    edtSpmc->setText(text("g_name"));
    edtGgxh->setText(text("gg_name"));
    edtTxm->setText(text("g_sptm"));
    // An item keeps its unit also when the unit table no longer lists it.
    const QString unit = text("dw_name");
    // findText returns -1 for no match. With three units listed, an unlisted one is appended and
    // selected at index 3; an empty unit stays at -1, which selects nothing.
    int unitIndex = ComDw->findText(unit);
    if (unitIndex < 0 && !unit.isEmpty()) {
        ComDw->addItem(unit);
        unitIndex = ComDw->count() - 1;
    }
    ComDw->setCurrentIndex(unitIndex);
    edtZdkc->setText(QString::number(g.value(QStringLiteral("g_zdkc")).toInt()));
    edtJj->setValue(number("g_jj"));
    edtSj->setValue(number("g_sj"));
    edtSj1->setValue(number("g_sj1"));
    edtSj2->setValue(number("g_sj2"));
    edtSj3->setValue(number("g_sj3"));
    edtSj4->setValue(number("g_sj4"));
    edtSj5->setValue(number("g_sj5"));
    edtCd->setText(text("g_sccs"));
    edtBz->setText(text("g_bz"));
    edtJjgj->setValue(number("g_tsjf"));
    comColor->setEditText(text("color_name"));
    comHjxx->setEditText(text("hj_name"));
    chkZp->setChecked(g.value(QStringLiteral("g_iszp")).toInt() != 0);
    setCommissionKind(g.value(QStringLiteral("g_tclb")).toInt(), number("g_tc"));
    // The picture stored under the code.
    clearPicture();
    if (pictures::hasPicture(m_codeBefore))
        showPicture(pictures::loadImage(pictures::goodsPicturePath(m_codeBefore)));
    ctx().gSubTag = m_codeBefore;
    reloadMaterials();
    chkPl->setChecked(g.value(QStringLiteral("g_tssp")).toInt() != 0);
    // Set explicitly, because setChecked emits no toggle when the box was already unchecked.
    grpPl->setVisible(chkPl->isChecked());
    applyVisibility();
    edtSpmc->setFocus();
}

void TF_Spxxgl_Modi::saveValue()
{
    // Taking the focus away makes the field being edited finish its edit before input() reads the
    // form.
    btnSave->setFocus();
    const GoodsInput in = input();
    // On failure the window stays open with the entries and the unsaved picture kept.
    if (!m_logic.saveModify(m_id, in, pendingPicture()))
        return;
    m_picSource.clear();
    m_picFromCamera = false;
    ctx().gSeleMode = in.code.trimmed();
    m_saved = true;
    accept();
}

void TF_Spxxgl_Modi::btnClearPicClick()
{
    if (!m_picSource.isEmpty()) {
        // A picture not stored yet: a photo is dropped after asking, a chosen
        // file is forgotten; the stored picture shows again.
        if (m_picFromCamera && !prompt().question(kPictureDeleteQuestion))
            return;
        forgetPendingPicture();
        clearPicture();
        if (pictures::hasPicture(m_codeBefore))
            showPicture(pictures::loadImage(pictures::goodsPicturePath(m_codeBefore)));
        return;
    }
    if (!pictures::hasPicture(m_codeBefore))
        return;
    if (!prompt().question(kPictureDeleteQuestion))
        return;
    // Unlike the unsaved case above, this removes the stored picture at once; leaving the window
    // without saving does not bring it back.
    clearPicture();
    pictures::removeGoodsPicture(m_codeBefore);
}

} // namespace jxc::masterdata

/*
 * Fits the shared document window, goods browser and line dialog to stock loss and stock overflow
 * documents, which differ here only in wording. TF_Bsby takes over the cancel button and adds a
 * menu to the query grids, so that both ways of cancelling pass one check before the base window's
 * handler runs. The advanced query is a separate path: runBsbyAdvancedQuery gets the window's
 * single TF_Bsby_Cx, fills it with prepare, shows it, and copies the choices into the criteria
 * with apply only when it is accepted.
 */
#include "stock/bsby.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "docframe/docpending.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

namespace jxc::stock {

using namespace docframe;

namespace {
// The document prefix alone decides: "BS" means loss, and every other prefix gets the overflow
// wording.
bool isLoss(const DocKind &k) { return k.prefix == QLatin1String("BS"); }
QString kindWord(const DocKind &k) { return isLoss(k) ? QStringLiteral("商品报损") : QStringLiteral("商品报溢"); }
} // namespace

TF_Bsby_Add::TF_Bsby_Add(const DocKind &kind, QWidget *parent)
    : GoodsBrowser(kind, QStringLiteral("TF_Bsby_Add"),
                   QStringLiteral("增加商品(") + kindWord(kind) + QStringLiteral(")"), parent)
{
}

TF_Bsby_Sele::TF_Bsby_Sele(const DocKind &kind, QWidget *parent)
    : LineDialog(kind, QStringLiteral("TF_Bsby_Sele"), QStringLiteral("商品信息(") + kindWord(kind) + QStringLiteral(")"),
                 parent)
{
}

TF_Bsby_Cx::TF_Bsby_Cx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Bsby_Cx"));
    auto *grid = new QGridLayout(this);
    ckname = new QLabel(this);
    ckname->setObjectName(QStringLiteral("ckname"));
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(180);
    comUser = new CodeComboBox(this);
    comUser->setObjectName(QStringLiteral("comUser"));
    chkPd = new QCheckBox(this);
    chkPd->setObjectName(QStringLiteral("chkPd"));
    auto *btnOk = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto *btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    grid->addWidget(ckname, 0, 0, Qt::AlignRight);
    grid->addWidget(comCk, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("经 办 人："), this), 1, 0, Qt::AlignRight);
    grid->addWidget(comUser, 1, 1);
    grid->addWidget(chkPd, 2, 1);
    auto *buttons = dialogButtonRow({btnOk, btnExit});
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The F5 in the button's caption is plain text, so the key needs this shortcut. Esc needs
    // none, because QDialog itself rejects on it.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &QDialog::accept);
}

// Must run before each showing, since the dialog object is reused: it rebuilds the captions and
// both lists and moves the selections back to the first entry. The tick in chkPd is left as the
// user last set it.
void TF_Bsby_Cx::prepare(bool loss)
{
    const QString word = loss ? QStringLiteral("报损") : QStringLiteral("报溢");
    setWindowTitle(QStringLiteral("库存") + word + QStringLiteral("查询"));
    ckname->setText(word + QStringLiteral("仓库："));
    chkPd->setText(QStringLiteral("只查询盘点") + word + QStringLiteral("商品"));
    // A bound user is offered only warehouses whose ck_asn contains gAdminSn anywhere, hence the %
    // on both sides. The value is passed as a parameter, not joined into the SQL.
    if (warehouseBound())
        setComboItems(comCk, fillCodeComboWhere(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"),
                                                QStringLiteral("ck_sn"), QStringLiteral("id"),
                                                QStringLiteral("where ck_asn like ?"), QString(),
                                                {QStringLiteral("%") + ctx().gAdminSn + QStringLiteral("%")}));
    else
        setComboItems(comCk, fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                           QStringLiteral("id"), QStringLiteral("所有仓库")));
    setComboItems(comUser, fillCodeComboWhereAll(QStringLiteral("jxc_user"), QStringLiteral("u_name"),
                                                 QStringLiteral("u_sn"), QStringLiteral("id"),
                                                 QStringLiteral("where u_jy=0 and u_kc<>0 and u_name<>'' and u_name is "
                                                                "not null"),
                                                 QStringLiteral("所有经办人")));
    // An empty list gets index -1, Qt's value for no selection.
    comCk->setCurrentIndex(comCk->count() ? 0 : -1);
    comUser->setCurrentIndex(comUser->count() ? 0 : -1);
}

void TF_Bsby_Cx::apply(QueryCriteria &c) const
{
    // Code "-1" stands for no restriction and becomes a null string, while any other code, such as
    // "03", passes through unchanged.
    auto chosen = [](const CodeComboBox *combo) {
        const QString code = combo->currentCode();
        return code == QLatin1String("-1") ? QString() : code;
    };
    c.warehouse = chosen(comCk);
    c.handler = chosen(comUser);
    c.countOnly = chkPd->isChecked();
}

TF_Bsby::TF_Bsby(QWidget *parent) : DocWindow(bsbyWindow(), parent)
{
    // The cancel starts only from the document list, with this window's text.
    auto *unChk = findChild<QPushButton *>(QStringLiteral("btn_UnChk"));
    if (unChk) {
        // Drops every clicked connection from this button to this window. Without it the earlier
        // handler would still run beside cancelFromQuery, and the document list check could be
        // bypassed.
        disconnect(unChk, &QPushButton::clicked, this, nullptr);
        connect(unChk, &QPushButton::clicked, this, &TF_Bsby::cancelFromQuery);
    }
    // Every grid of the query tab that names documents (the document list,
    // the movements of a goods item, the detail lines) has the query's menu,
    // acting on its own current row; its cancel is the button's.
    for (const QueryViewDef &v : kind().views) {
        // numberFromLower tells which of the view's two grids names the documents; a view whose
        // grid is not found is skipped.
        auto *grid = findChild<DataGrid *>(v.numberFromLower ? v.lowerName : v.upperName);
        if (!grid)
            continue;
        // The button's enabled state is read each time the hook runs, so the menu entry follows
        // its current state. With no button the entry stays disabled.
        grid->setContextMenuHook([this, unChk](QMenu *menu, int) {
            menu->addAction(QStringLiteral("查看单据(&Y)"), this, &DocWindow::btnChakan3Click);
            menu->addAction(QStringLiteral("取消审核(&Z)"), this, &TF_Bsby::cancelFromQuery)
                ->setEnabled(unChk && unChk->isEnabled());
        });
    }
}

void TF_Bsby::cancelFromQuery()
{
    if (!kind().views.at(currentView()).documentList) {
        prompt().information(QStringLiteral("取消审核操作只能在“单据表”进行。"), kTitleSystem, PromptIcon::Information);
        return;
    }
    btnUnChkClick();
}

TF_Bsby_Cx *TF_Bsby::advancedDialog()
{
    // Created on first use and then kept; the window is its parent and deletes it.
    if (!m_cx)
        m_cx = new TF_Bsby_Cx(this);
    return m_cx;
}

GoodsBrowser *TF_Bsby::createBrowser() { return new TF_Bsby_Add(kind(), this); }

LineDialog *TF_Bsby::createLineDialog() { return new TF_Bsby_Sele(kind(), this); }

void TF_Bsby::runAuditDialog(qint64 headerId)
{
    if (headerId <= 0)
        return;
    // The audit callback may be unset, in which case the call does nothing.
    if (pendingKind().audit)
        pendingKind().audit(headerId);
}

// Returns false, with the criteria untouched, when the window is not a TF_Bsby or the user leaves
// the dialog without accepting.
bool runBsbyAdvancedQuery(DocWindow &window, QueryCriteria &criteria)
{
    auto *w = qobject_cast<TF_Bsby *>(&window);
    if (!w)
        return false;
    TF_Bsby_Cx *d = w->advancedDialog();
    d->prepare(isLoss(w->kind()));
    if (masterdata::runDialog(d) != QDialog::Accepted)
        return false;
    d->apply(criteria);
    return true;
}

} // namespace jxc::stock

/*
 * Supplies the stock transfer window: its goods browser, its line dialog, its advanced query and
 * its audit step. The window definition is copied and given a callback before the DocWindow base
 * is constructed. When the callback runs, it shows the query dialog and copies the chosen
 * warehouses and handler into the criteria only if the dialog was accepted.
 */
#include "stock/kcdb.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/books/stockaudit.h"
#include "core/db/db.h"
#include "docframe/docgrid.h"
#include "docframe/docpending.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace jxc::stock {

using namespace docframe;

TF_Kcdb_Add::TF_Kcdb_Add(const DocKind &kind, QWidget *parent)
    : GoodsBrowser(kind, QStringLiteral("TF_Kcdb_Add"), QStringLiteral("增加商品(库存调拨)"), parent)
{
}

TF_Kcdb_Sele::TF_Kcdb_Sele(const DocKind &kind, QWidget *parent)
    : LineDialog(kind, QStringLiteral("TF_Kcdb_Sele"), QStringLiteral("商品信息(库存调拨)"), parent)
{
}

namespace {

// Turns the "all" code "-1" into an empty string, for the handler combo as well as the two
// warehouses.
QString chosen(const CodeComboBox *combo)
{
    const QString code = combo->currentCode();
    return code == QLatin1String("-1") ? QString() : code;
}

void fillWarehouses(CodeComboBox *combo)
{
    // A bound operator gets only warehouses whose ck_asn contains the operator's code, and no
    // "all" caption is passed, so the preselected first entry is a specific warehouse. Otherwise
    // the first entry is "所有仓库".
    if (warehouseBound())
        combo->setItems(fillCodeComboWhere(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                           QStringLiteral("id"), QStringLiteral("where ck_asn like ?"), QString(),
                                           {QStringLiteral("%") + ctx().gAdminSn + QStringLiteral("%")}));
    else
        combo->setItems(fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                                      QStringLiteral("id"), QStringLiteral("所有仓库")));
    // Selects the first entry, or nothing when the list is empty.
    combo->setCurrentIndex(combo->count() ? 0 : -1);
}

} // namespace

TF_Kcdb_Cx::TF_Kcdb_Cx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Kcdb_Cx"));
    setWindowTitle(QStringLiteral("库存调拨高级查询"));
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk2 = new CodeComboBox(this);
    comCk2->setObjectName(QStringLiteral("comCk2"));
    comUser = new CodeComboBox(this);
    comUser->setObjectName(QStringLiteral("comUser"));
    for (CodeComboBox *c : {comCk, comCk2, comUser})
        c->setMinimumWidth(200);
    fillWarehouses(comCk);
    fillWarehouses(comCk2);
    // Rows with a null u_jy or u_kc drop out too, because an SQL comparison with null is not true.
    comUser->setItems(fillCodeComboWhereAll(QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                                            QStringLiteral("id"),
                                            QStringLiteral("where u_jy=0 and u_kc<>0 and u_name<>'' and u_name is not null"),
                                            QStringLiteral("所有经办人")));
    comUser->setCurrentIndex(comUser->count() ? 0 : -1);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("调出仓库："), this), 0, 0);
    grid->addWidget(comCk, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("调入仓库："), this), 1, 0);
    grid->addWidget(comCk2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("经 办 人："), this), 2, 0);
    grid->addWidget(comUser, 2, 1);
    btnOk = makeButton(this, QStringLiteral("btnOk"), QStringLiteral("确定(F5)"));
    btnExit = makeButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnOk, btnExit});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // F5 and the button each connect straight to accept, so a check added to one path would be
    // missed by the other. Escape needs no shortcut, since QDialog itself rejects on it.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &QDialog::accept);
}

// Reads the combo at the time of the call, so the dialog has to be alive still; accept only hides
// it.
QString TF_Kcdb_Cx::outWarehouse() const { return chosen(comCk); }
QString TF_Kcdb_Cx::inWarehouse() const { return chosen(comCk2); }
QString TF_Kcdb_Cx::handler() const { return chosen(comUser); }

namespace {

DocWindowDef windowWithAdvancedQuery()
{
    DocWindowDef w = kcdbWindow();
    // Changes only the local copy w. The lambda captures nothing, so it can outlive this function,
    // but it needs kcdbWindow() to supply at least one kind.
    w.kinds[0].advancedQuery = [](DocWindow &window, QueryCriteria &c) {
        TF_Kcdb_Cx dialog(&window);
        // Cancelling returns before any criterion is assigned, so c keeps its previous values. The
        // dialog is built anew each time and starts from its default choices.
        if (masterdata::runDialog(&dialog) != QDialog::Accepted)
            return false;
        c.warehouse = dialog.outWarehouse();
        c.warehouseIn = dialog.inWarehouse();
        c.handler = dialog.handler();
        return true;
    };
    return w;
}

} // namespace

// The definition is completed before the base constructor runs, which is why a free function
// builds it and not a member.
TF_Kcdb::TF_Kcdb(QWidget *parent) : DocWindow(windowWithAdvancedQuery(), parent) {}

GoodsBrowser *TF_Kcdb::createBrowser() { return new TF_Kcdb_Add(kind(), this); }

LineDialog *TF_Kcdb::createLineDialog() { return new TF_Kcdb_Sele(kind(), this); }

void TF_Kcdb::runAuditDialog(qint64 headerId)
{
    // An id of zero or below ends the call quietly, without a message or an audit.
    if (headerId <= 0)
        return;
    auditKcdb(headerId);
}

} // namespace jxc::stock

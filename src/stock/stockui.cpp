/*
 * Gives the stock windows their common buttons, warehouse combo, grid filling, modal calls and
 * menu wording. The functions keep no state of their own: they act on the widgets or the DocKind
 * passed in, or hand over to masterdata and docframe.
 */
#include "stock/stockui.h"

#include "docframe/docprint.h"
#include "masterdata/mdcommon.h"
#include "stock/kccxlogic.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"

#include <QPushButton>

namespace jxc::stock {

QPushButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an input
    // field could then click one.
    b->setAutoDefault(false);
    b->setMinimumWidth(76);
    return b;
}

void fillWarehouseCombo(CodeComboBox *combo, bool withAll)
{
    combo->setItems(stockWarehouseItems(withAll));
    // An empty list gives index -1, no selection, so a caller that needs a warehouse has to test
    // for it, as StockDateTool does with count().
    combo->setCurrentIndex(combo->count() ? 0 : -1);
}

void showRows(DataGrid *grid, const docframe::SqlText &sql)
{
    if (sql.isEmpty())
        grid->clearData();
    else
        grid->setQuery(sql.sql, sql.binds);
}

int runChild(QDialog *dialog) { return masterdata::runDialog(dialog); }

void previewReport(const report::Report &report, QWidget *parent)
{
    docframe::runDocumentReport(report, report::PrintMode::Preview, parent);
}

void setStockDocumentMenus(docframe::DocKind &kind)
{
    // A reference, so the assignments reach `kind` itself; menu texts not named here keep what the
    // caller set.
    docframe::EntryMenuDef &m = kind.entryTab.menu;
    m.add = QStringLiteral("增加商品(&W)");
    m.modify = QStringLiteral("修改商品(&X)");
    m.remove = QStringLiteral("删除商品(&Y)");
    m.printMenu = QStringLiteral("打印单据(&Z)");
    m.print = QStringLiteral("打印单据(&Y)");
    m.preview = QStringLiteral("预览单据(&Z)");
    kind.browser.unsavedPicksQuestion = QStringLiteral("所选商品还未保存，是否保存？");
    kind.listTabs.auditOneQuestion = QStringLiteral("您确定要审核当前选中的单据吗！");
    kind.listTabs.auditAllQuestion =
        QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
    kind.cancelOutsideListText = QStringLiteral("取消审核操作只能在“单据表”进行。");
    // Replaces the whole list, so entries added to it before this call are lost.
    kind.listTabs.pendingMenu = {{QStringLiteral("审核单据(&Y)"), docframe::PendingMenuAction::Audit},
                                 {QStringLiteral("删除单据(&Z)"), docframe::PendingMenuAction::Delete}};
}

} // namespace jxc::stock

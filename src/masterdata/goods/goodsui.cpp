/*
 * Routes the goods windows' file questions and report display through two replaceable function
 * objects, each kept in a function-local static. The setters hand the old hook back and put the
 * new one in; the calling functions test the hook on each call and fall back to the Qt dialogs or
 * the report preview when it is empty. The pick filter shares no state with them.
 */
#include "masterdata/goods/goodsui.h"

#include "report/reportpreview.h"
#include "ui/datagrid.h"
#include "ui/gridfilter.h"
#include "ui/chinese.h"

#include <QFileDialog>

namespace jxc::masterdata {

namespace {

GoodsFileChooser &chooser()
{
    static GoodsFileChooser c;
    return c;
}

GoodsReportShower &shower()
{
    static GoodsReportShower s;
    return s;
}

} // namespace

GoodsFileChooser setGoodsFileChooser(GoodsFileChooser c)
{
    // A moved-from std::function is left unspecified, so the assignment below must follow before
    // the hook is tested again.
    GoodsFileChooser previous = std::move(chooser());
    chooser() = std::move(c);
    return previous;
}

QString chooseGoodsFile(QWidget *parent, const QString &caption, const QString &filter, bool save)
{
    if (const GoodsFileChooser &c = chooser())
        return c(parent, caption, filter, save);
    return save ? QFileDialog::getSaveFileName(parent, caption, documentsPath(), filter)
                : QFileDialog::getOpenFileName(parent, caption, documentsPath(), filter);
}

GoodsReportShower setGoodsReportShower(GoodsReportShower s)
{
    GoodsReportShower previous = std::move(shower());
    shower() = std::move(s);
    return previous;
}

void showGoodsReport(const report::Report &report, QWidget *parent)
{
    if (const GoodsReportShower &s = shower())
        s(report, parent);
    else
        report::runReport(report, report::PrintMode::Preview, parent);
}

void filterGoodsPick(DataGrid *grid, const QString &text)
{
    const QString key = text.trimmed();
    if (key.isEmpty())
        grid->clearFilter();
    else
        grid->setFilter(
            GridFilter::containsAny({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")}, key));
    // Runs after the filter, so row 0 is the first row left.
    if (!grid->isEmpty())
        grid->setCurrentRow(0);
}

} // namespace jxc::masterdata

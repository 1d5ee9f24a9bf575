// Small pieces the goods windows share: the file dialogs they open (open a
// picture or a workbook, save an export) and the showing of the goods
// report, both replaceable so that tests run them offscreen; the filter of
// a goods pick grid.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace jxc {
class DataGrid;
}

namespace jxc::report {
class Report;
}

namespace jxc::masterdata {

// Asks for a file: `save` for a file to write. Returns the path, '' when
// cancelled.
using GoodsFileChooser =
    std::function<QString(QWidget *parent, const QString &caption, const QString &filter, bool save)>;
// Installs a chooser (an empty one restores the file dialogs) and returns
// the previous one.
GoodsFileChooser setGoodsFileChooser(GoodsFileChooser chooser);
QString chooseGoodsFile(QWidget *parent, const QString &caption, const QString &filter, bool save);

// Shows a loaded report: the preview unless replaced.
using GoodsReportShower = std::function<void(const report::Report &report, QWidget *parent)>;
GoodsReportShower setGoodsReportShower(GoodsReportShower shower);
void showGoodsReport(const report::Report &report, QWidget *parent);

// Filters the goods pick grid `grid` by `text`: rows whose name, search code
// or code holds it (all rows for none), the first of them current.
void filterGoodsPick(DataGrid *grid, const QString &text);

} // namespace jxc::masterdata

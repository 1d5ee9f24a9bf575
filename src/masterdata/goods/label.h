// Goods labels: the barcode print list (jxc_tm) of the barcode window
// TF_Tmdy (tmdy.h), the label rows a print of it hands to report/txm.fr3,
// and the price labels ("标价签") of the goods list through
// report/goodsprice.fr3. Both templates read their rows under the dataset
// name "frxDBDataset1".
//
// The print list holds one row per goods item with the number of labels,
// shared by all operators. A print turns it into label rows in
// memory, one per label in list order, each carrying its own goods code,
// barcode and goods columns: two items that share a barcode, or have none,
// each print only their own labels. A label without a barcode prints
// without the bar pattern.
#pragma once

#include "masterdata/mdcommon.h"
#include "report/reportdataset.h"
#include "report/reportengine.h"

#include <QString>
#include <functional>

class QWidget;

namespace jxc::report {
class Report;
}

namespace jxc::masterdata {

inline const QString kLabelDataset = QStringLiteral("frxDBDataset1");
inline const QString kTmCodeRequiredText = QStringLiteral("请输入商品编号！");
inline const QString kTmCountText = QStringLiteral("数量必须大于0！");
inline const QString kTmNoGoodsText = QStringLiteral("系统中没有所查询的商品，请核对后输入！");
inline const QString kTmAddQuestion = QStringLiteral("商品编号已经存在，是否累加条码数量？");
inline const QString kTmDeleteQuestion = QStringLiteral("您确定要删除选中的商品条码吗？");

class LabelLogic {
public:
    // --- the barcode print list ---------------------------------------------------------
    // The list with the goods' name, barcode and sale price, in list order.
    static ListQuery listQuery();
    // The pick list: active goods with a barcode, the pseudo goods aside.
    static ListQuery pickQuery();
    // Adds `count` labels of the goods `code` (trimmed): refused without a
    // code, with a count below 1 or for an unknown code; a goods already
    // listed asks kTmAddQuestion and adds to its count. True when written.
    bool add(const QString &code, int count) const;
    // A new count for the list row `id`; refused when it is not above 0.
    bool setCount(qint64 id, int count) const;
    // Removes the list row `id` after asking kTmDeleteQuestion.
    bool remove(qint64 id) const;
    // The number of labels the list holds.
    static int labelTotal();

    // --- barcode labels ------------------------------------------------------------------------
    // One row per label, in list order: g_sn, tm_code (the goods' barcode,
    // '' when it has none), g_name, gg_name, dw_name, color_name, g_sj.
    static report::ReportDataset labelRows();
    static QString barcodeTemplatePath();  // report/txm.fr3
    // Loads report/txm.fr3 with the label rows bound. False (and the
    // reason in `error`) when the template cannot be read.
    static bool barcodeReport(report::Report &report, QString *error = nullptr);
    // Lays the labels out; a label without a barcode keeps its texts but
    // draws no bar pattern and raises no barcode warning.
    static report::PreparedReport prepareLabels(const report::Report &report);

    // --- price labels ----------------------------------------------------------------------------
    static QString priceTemplatePath();  // report/goodsprice.fr3
    // The goods columns with the class name gc_name and the company short
    // name as "company": of one goods row,
    static report::ReportDataset priceLabelsOf(qint64 goodsId);
    // and of the goods list: with a search text those whose name, code,
    // search code or specification holds it (any class); without one those
    // of `classSn` itself (not the classes below it; every class for '');
    // forbidden goods only with `showDisabled`; the pseudo goods never; by code.
    static report::ReportDataset priceLabelsOfList(const QString &searchText, const QString &classSn,
                                                   bool showDisabled);
    // Loads report/goodsprice.fr3 with `rows` bound; false and the reason
    // when the template cannot be read.
    static bool priceReport(report::Report &report, const report::ReportDataset &rows, QString *error = nullptr);
};

// "报表文件<path>无法打开！\r\n<reason>", the text of a template that cannot be read.
QString templateErrorText(const QString &path, const QString &reason);

// Shows laid-out barcode labels: the preview unless replaced (tests catch
// the report instead). Returns the previous shower.
using LabelShower = std::function<void(const report::Report &report, const report::PreparedReport &labels,
                                       QWidget *parent)>;
LabelShower setLabelShower(LabelShower shower);
void showLabels(const report::Report &report, QWidget *parent);

} // namespace jxc::masterdata

// Goods created in bulk from a workbook, all into one goods class that has
// no sub-classes (the wizard TF_Spxxgl_Import, spxxglimport.h).
//
// The first sheet is read once when the workbook is opened: its header row
// proposes the column map through the field map jxc_import ("jxc_goods"
// rows), its rows are kept as read. Staging lists the rows that have a
// name, each keyed by its row in the sheet. Column map and staged rows
// belong to this object (one per window, so one per operator), never to a
// table that other operators share.
//
// Each imported row becomes a goods row, its opening stock in the chosen
// warehouse (a stock row and a "qc" ledger row, valued at the item's average
// cost; GoodsLogic::postOpeningStocks posts them all once the goods rows are
// written, with the same books as one by one), and the
// unit, specification, colour and shelf it names are added to their lists
// when missing. A row is refused, with its status, when its code or (on
// request) its name exists or a number cell is not a number; refused rows
// change nothing and the others go on. The whole import is one
// transaction: a database error undoes it all.
//
// Amounts of a row (cells trimmed, an empty or unmapped cell is 0):
//  a  average cost (成本均价, g_pjjj), v cost total (成本总额, g_hyj),
//  q  opening stock (期初库存, g_kc), p purchase price (预设进价, g_jj).
//  v and q not 0: a := v / q rounded to the amount decimals.
//  With a purchase-price column: a := p when a is 0, p := a when p is 0.
//  a and q not 0 and v 0: v := q x a.
// The goods row stores p as g_jj, g_scjj and g_cbj, a as g_pjjj, v as g_hyj.
#pragma once

#include "core/base/lookups.h"
#include "masterdata/goods/goodsclasslogic.h"
#include "masterdata/sheetimport.h"
#include "sheet/sheetreader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace jxc::masterdata {

// The goods wizard's names of the texts every import shows.
inline const QString &kGoodsImportNoExcelText = kImportNoExcelText;
inline const QString &kGoodsImportNoDataText = kImportNoDataText;
inline const QString &kGoodsImportSucceededText = kImportSucceededText;
inline const QString kGoodsImportCodeExistsText = QStringLiteral("导入失败,商品编号已经存在!");
inline const QString kGoodsImportNameExistsText = QStringLiteral("导入失败,商品名称已经存在!");
inline const QString kGoodsImportOneClassText = QStringLiteral("说明：每次只能导入一个类别的商品。");
inline const QString kGoodsStagingProgressText = QStringLiteral("正在读取要导入的商品资料……");
inline const QString kGoodsImportProgressText = QStringLiteral("正在导入商品资料……");
inline const QString kGoodsImportDefaultShelf = QStringLiteral("默认货架");
inline const QString kGoodsImportShelfPlace = QStringLiteral("默认位置");
// "导入失败,<header>不是数字!" for a number cell that is no number.
QString goodsImportNotNumberText(const QString &header);
// "导入失败,<header>超出范围（绝对值不能超过1000000000000）!" for a figure
// beyond kFigureLimit, read or made of the row's figures.
QString goodsImportOutOfBoundsText(const QString &header);
// "导入失败,第<n>行<what>超过<limit>个字符!" for a code or name longer than its column.
QString goodsImportTooLongText(int sheetRow, const QString &what, int limit);

class GoodsImport : public SheetImport {
public:
    struct Row {
        int sheetRow = -1;  // the row among the sheet's data rows
        QString code;       // the code shown ('' when none)
        QString name;       // the name cell, trimmed, at most 64 characters
        bool sele = true;
        int image = Staged;
        QString status;
        // "[<code>]<name>", the code "------" when there is none.
        QString display() const;
    };
    struct Options {
        bool autoNumber = true;    // "自动编号": new codes of the class, the code column ignored
        bool uniqueNames = false;  // "商品名称不允许重复"
        QString ckSn;              // "导入仓库："
    };

    GoodsImport() = default;

    // The template beside the program: 模板文件/商品信息模板.xlsx.
    static QString templatePath();
    // The goods fields a column can feed, in the map's order.
    static QList<Field> fields();
    static QString fieldName(const QString &fieldId);
    // The warehouses offered: all, or those of the operator when operators
    // are bound to warehouses (cs_cgyh "1") and the role is not the built-in one.
    static ComboItems warehouseItems();

    // --- the class --------------------------------------------------------------------
    // The first class in tree order (children by gc_key) without sub-classes
    // and with a code; none when there is no such class.
    static GoodsClass firstLeafClass();
    static bool hasSubClasses(int key);
    // Takes a class without sub-classes that has a code; false (and the
    // class chosen before stays) otherwise.
    bool setClass(const GoodsClass &c);
    const GoodsClass &goodsClass() const { return m_class; }
    bool hasClass() const { return m_class.exists() && !m_class.sn.isEmpty(); }

    // --- the workbook and its column map -----------------------------------------
    // Reads the workbook's first sheet and replaces the column map and the
    // staged rows. Throws sheet::SheetError for a file that is no workbook.
    void open(const QString &path);
    void open(const sheet::SheetTable &table);
    // Forgets the workbook, its column map and the staged rows.
    void clear();
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    const QList<Column> &columns() const { return m_columns; }
    // Unticking a column empties its field; only ticked columns import.
    void setColumnSele(int column, bool sele);
    void setColumnField(int column, const QString &fieldId);

    // --- staged rows ------------------------------------------------------------------
    // Lists the rows that have a name, each ticked as `ticked`, with the code
    // the import would give it (new codes of the class with `autoNumber`,
    // else the code cell). Returns their count.
    int stage(bool ticked, bool autoNumber);
    const QList<Row> &rows() const { return m_rows; }
    void setRowSele(int row, bool sele);
    void setAllSele(bool sele);

    // Both report their rows through progress(); a cancel throws
    // OperationCancelled: staging then lists nothing, the import keeps
    // nothing (its transaction rolls back and the rows say what they said).
    //
    // Imports the ticked staged rows in one transaction; asks nothing and
    // writes each row's status. Rows imported by an earlier run are passed
    // over (and not counted): a second click imports nothing twice. Throws AppError without a class or a
    // warehouse; a database error undoes the import and leaves the rows as
    // they were.
    Result run(const Options &options);

private:
    struct RunState;
    QHash<QString, int> assignment() const { return SheetImport::assignment(m_columns); }
    QString cell(int sheetRow, const QHash<QString, int> &assigned, const QString &fieldId) const;
    void importRow(Row &row, RunState &state);

    GoodsClass m_class;
    QString m_path;
    bool m_open = false;
    sheet::SheetTable m_table;
    QList<Column> m_columns;
    QList<Row> m_rows;
};

} // namespace jxc::masterdata

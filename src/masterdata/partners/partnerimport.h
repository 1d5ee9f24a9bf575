// Suppliers and customers imported in bulk from a workbook.
//
// The first sheet is read once when the workbook is opened: its header row
// proposes the column map through the field map jxc_import, its rows are
// kept as read. Staging lists the rows that have a name, each keyed by its
// row in the sheet, so ticks and statuses stay with their own rows whatever
// rows without a name lie between them. Column map and staged rows belong
// to this object (one per window, so one per operator), never to a table
// that other operators share.
//
// The import runs in one transaction: a row refused (a duplicate name, an
// amount that is not a number) changes nothing and the others go on; a
// database error undoes the whole import.
#pragma once

#include "masterdata/partners/partnerlogic.h"
#include "masterdata/sheetimport.h"
#include "sheet/sheetreader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace jxc::masterdata {

class PartnerImport : public SheetImport {
public:
    struct Row {
        int sheetRow = -1;  // the row among the sheet's data rows
        QString name;       // its name cell
        bool sele = true;
        int image = Staged;
        QString status;
    };

    explicit PartnerImport(PartnerKind kind);
    ~PartnerImport();
    PartnerImport(const PartnerImport &) = delete;
    PartnerImport &operator=(const PartnerImport &) = delete;
    const PartnerProfile &profile() const { return m_logic->profile(); }

    // The template beside the program: 模板文件/供货商模板.xlsx or 客户模板.xlsx.
    QString templatePath() const;
    // The fields a column can feed, in the map's order.
    QList<Field> fields() const;
    QString fieldName(const QString &fieldId) const;

    // Reads the workbook's first sheet and replaces the column map and the
    // staged rows. Throws sheet::SheetError for a file that is no workbook.
    void open(const QString &path);
    void open(const sheet::SheetTable &table);
    QString path() const { return m_path; }
    bool isOpen() const { return m_open; }
    const QList<Column> &columns() const { return m_columns; }
    // Ticking a column keeps its field; unticking it in the supplier window
    // clears the field as well. Either way only ticked columns import.
    void setColumnSele(int column, bool sele);
    void setColumnField(int column, const QString &fieldId);

    // Stages the rows that have a name, each ticked as `ticked`; returns their count.
    int stage(bool ticked);
    const QList<Row> &rows() const { return m_rows; }
    void setRowSele(int row, bool sele);
    void setAllSele(bool sele);

    // Staging and import report their rows through progress(); a cancel
    // throws OperationCancelled: staging then lists nothing, the import
    // keeps nothing (its transaction rolls back, the rows say what they said).
    //
    // Imports the ticked staged rows; asks nothing. Writes each row's status.
    Result run();

    // The status texts of a refused row.
    QString emptyNameText() const;
    QString existsText() const;
    QString badAmountText() const;
    // "导入失败,期初应付超出范围（…）!" (期初应收 for customers) for a figure beyond kFigureLimit.
    QString amountOutOfBoundsText() const;
    // "导入失败,第<n>行供货商名称超过64个字符!" (客户名称 for customers).
    QString nameTooLongText(int sheetRow) const;
    // The labels of the progress dialogs of staging and import.
    QString stagingProgressText() const;
    QString importProgressText() const;

private:
    QHash<QString, int> assignment() const { return SheetImport::assignment(m_columns); }
    QString cell(int sheetRow, const QHash<QString, int> &assigned, const QString &fieldId, int limit = 0) const;
    struct RunState;
    void importRow(Row &row, RunState &state);

    std::unique_ptr<PartnerLogic> m_logic;
    QString m_path;
    bool m_open = false;
    sheet::SheetTable m_table;
    QList<Column> m_columns;
    QList<Row> m_rows;
};

} // namespace jxc::masterdata

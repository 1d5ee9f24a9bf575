// Taking the lines of a document from a workbook, without widgets: one class
// serves the purchase receipt, the sale and the stock count, each a column
// map and a list of tests. The first sheet is read by column position (its
// first row is the captions); every row is staged in memory with a status
// (0 correct, 1 a warning but importable, 2 refused) and a note; the commit
// writes the importable rows under the calling window's number, claimed as
// the frame claims it for new lines, in one transaction. Staged rows belong
// to one importer (one per window), so operators importing at once never see
// each other's rows, and a reading writes nothing.
#pragma once

#include "docframe/docentry.h"
#include "masterdata/goods/plxxlogic.h"

#include <QDate>
#include <QList>
#include <QString>

namespace jxc::docframe {

enum class ImportKind { Purchase, Sales, Count };

struct ImportRow {
    QString goods;
    QString name;        // the goods record's, not the sheet's
    QString unit;
    QString spec;
    double price = 0;    // count: the cost price in the warehouse
    double quantity = 0;
    bool quantityEmpty = false;
    double discount = 1;
    double amount = 0;   // staged amount (sales: unrounded)
    double cost = 0;     // sales: cost at the desk's warehouse and date
    double book = 0;     // count: book quantity in the warehouse
    QString remark;
    int status = 0;
    QString note;
};

struct ImportCounters {
    int read = 0;
    int refused = 0;
    int imported() const { return read - refused; }
};

// Where a reading takes its context: the calling window's number, date and
// warehouse.
struct ImportContext {
    QString number;
    QDate date;
    QString warehouse;
};

class DocImport {
public:
    DocImport(ImportKind importKind, const DocKind &kind);
    ImportKind importKind() const { return m_importKind; }
    const DocKind &kind() const { return *m_kind; }

    // The dialog's activation and "上一步": the counters go back to 0 (the
    // staged rows stay until the next reading).
    void reset() { m_counters = {}; }

    // Reads the first sheet of `path` into staged rows. A file that is not a
    // workbook is refused with the message and changes nothing.
    bool read(const QString &path, const ImportContext &context);
    const QList<ImportRow> &rows() const { return m_rows; }
    ImportCounters counters() const { return m_counters; }

    struct CommitResult {
        bool done = false;
        QString number;   // the number the lines were written under
        int written = 0;
    };
    // "导入(F5)": the importable rows under the entry's number (claimed
    // first: the entry shows a new number when others hold it), the summary,
    // then the staged rows and counters are cleared.
    CommitResult commit(DocEntry &entry, const QDate &date);
    QString summaryText() const;

    // The template workbook under the program folder and its captions
    // (required ones first in the sheet's column order, flagged).
    QString templateFile() const;
    struct TemplateColumn {
        QString caption;
        bool required;
    };
    QList<TemplateColumn> templateColumns() const;
    // Writes the template workbook (required captions in red).
    void writeTemplate(const QString &path) const;

private:
    void testRow(ImportRow &row, const QString &nameCell, const QString &priceCell, const QString &quantityCell,
                 QSet<QString> &seen, const QSet<QString> &onDocument) const;

    ImportKind m_importKind;
    const DocKind *m_kind;
    QList<ImportRow> m_rows;
    ImportCounters m_counters;
};

// The kind of import of a document kind (by its prefix: CJ, XS, PD).
ImportKind importKindOf(const DocKind &kind);

inline const QString &kImportOkNote = masterdata::kPlImportOkNote;

} // namespace jxc::docframe

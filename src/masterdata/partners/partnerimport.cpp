/*
 * Turns one workbook sheet into new supplier or customer rows, with their opening balances and any
 * supplier type or zone not yet on record. The order is open, then stage, then run: opening fills
 * the column map, staging lists the rows that have a name, and the run writes the ticked ones
 * inside one transaction. The partner kind chosen at construction selects the table, column names
 * and message texts through profile(). During a run, RunState holds names, types, zones and next
 * numbers in memory, and importRow updates it after its writes, so later rows see what earlier
 * rows added.
 */
#include "masterdata/partners/partnerimport.h"

#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/searchcode.h"
#include "core/books/numbering.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "ui/gridfilter.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace jxc::masterdata {

namespace {

// How many characters of a cell are stored.
constexpr int kNameLimit = 64;
constexpr int kLxrLimit = 16;
constexpr int kTeleLimit = 32;
constexpr int kAddressLimit = 64;
constexpr int kNoteLimit = 200;
constexpr int kTypeLimit = 16;
constexpr int kZoneLimit = 16;
// Opening amounts are rounded to this many decimals before they are stored, so 12.346 becomes
// 12.35.
constexpr int kOpeningDecimals = 2;

// The kt_sn given to a customer whose type cell is unmapped, empty or unknown; run() looks up its
// name by this code.
const QString kRetailType = QStringLiteral("1000");

} // namespace

// The kind is fixed for the life of the object; other methods read it back from profile() instead
// of keeping a copy.
PartnerImport::PartnerImport(PartnerKind kind)
{
    if (kind == PartnerKind::Supplier)
        m_logic = std::make_unique<SupplierLogic>();
    else
        m_logic = std::make_unique<CustomerLogic>();
}

PartnerImport::~PartnerImport() = default;

QString PartnerImport::templatePath() const
{
    return db::programFolder() + QStringLiteral("/模板文件/")
           + (profile().kind == PartnerKind::Supplier ? QStringLiteral("供货商模板.xlsx") : QStringLiteral("客户模板.xlsx"));
}

QList<PartnerImport::Field> PartnerImport::fields() const
{
    QList<Field> list;
    QSqlQuery q = db::run(QStringLiteral("select i_fieldid,i_fieldname from jxc_import where i_tablename=? order by id"),
                          {profile().table});
    while (q.next())
        list.append({db::fieldText(q, 0), db::fieldText(q, 1)});
    return list;
}

QString PartnerImport::fieldName(const QString &fieldId) const
{
    // A column without a field has an empty id, which is answered without a query.
    if (fieldId.isEmpty())
        return {};
    // If a field id is listed twice for a table, the row with the lowest id gives the name.
    return db::getSqlValue(QStringLiteral("select i_fieldname from jxc_import where i_tablename=? and i_fieldid=? "
                                          "order by id limit 1"),
                           {profile().table, fieldId});
}

QString PartnerImport::emptyNameText() const
{
    return profile().kind == PartnerKind::Supplier ? QStringLiteral("导入失败,供货商名称不能为空!")
                                                : QStringLiteral("导入失败,客户名称不能为空!");
}

QString PartnerImport::existsText() const
{
    return profile().kind == PartnerKind::Supplier ? QStringLiteral("导入失败,供货商已经存在!")
                                                : QStringLiteral("导入失败,客户已经存在!");
}

QString PartnerImport::stagingProgressText() const
{
    return profile().kind == PartnerKind::Supplier ? QStringLiteral("正在读取要导入的供货商资料……")
                                                : QStringLiteral("正在读取要导入的客户资料……");
}

QString PartnerImport::importProgressText() const
{
    return profile().kind == PartnerKind::Supplier ? QStringLiteral("正在导入供货商资料……")
                                                : QStringLiteral("正在导入客户资料……");
}

// Takes the row number as the sheet counts it, from sheetRowNumber(), not the data row index held
// in Row::sheetRow.
QString PartnerImport::nameTooLongText(int sheetRow) const
{
    return QStringLiteral("导入失败,第%1行%2超过%3个字符!")
        .arg(sheetRow)
        .arg(profile().kind == PartnerKind::Supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称"))
        .arg(kNameLimit);
}

QString PartnerImport::amountOutOfBoundsText() const
{
    return profile().kind == PartnerKind::Supplier
        ? QStringLiteral("导入失败,期初应付超出范围（绝对值不能超过1000000000000）!")
        : QStringLiteral("导入失败,期初应收超出范围（绝对值不能超过1000000000000）!");
}

QString PartnerImport::badAmountText() const
{
    return profile().kind == PartnerKind::Supplier ? QStringLiteral("导入失败,期初应付不是数字!")
                                                : QStringLiteral("导入失败,期初应收不是数字!");
}

// --- column map ---------------------------------------------------------------------------

void PartnerImport::open(const QString &path)
{
    // Reading comes first, so a file that throws here leaves the previous table, column map and
    // staged rows as they were.
    const sheet::SheetTable table = sheet::readFirstSheet(path);
    open(table);
    // Set last because open(table) clears the path.
    m_path = path;
}

void PartnerImport::open(const sheet::SheetTable &table)
{
    m_table = table;
    m_path.clear();
    m_open = true;
    // The map is proposed from the header against the partner table of this kind, so the same
    // sheet can map differently for suppliers and customers.
    m_columns = columnsOf(table.header, profile().table);
    // Staged rows hold indexes into the old table and would point at the wrong cells of the new
    // one.
    m_rows.clear();
}

void PartnerImport::setColumnSele(int column, bool sele)
{
    // An index outside the map is ignored, which also covers calls made before a workbook is open.
    if (column < 0 || column >= m_columns.size())
        return;
    Column &c = m_columns[column];
    c.sele = sele;
    if (!sele && profile().kind == PartnerKind::Supplier)
        c.fieldId.clear();
}

void PartnerImport::setColumnField(int column, const QString &fieldId)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].fieldId = fieldId;
}

QString PartnerImport::cell(int sheetRow, const QHash<QString, int> &assigned, const QString &fieldId, int limit) const
{
    // The default limit of 0 returns the cell uncut; a limit of 16 keeps the first 16 characters
    // of a longer text.
    const QString text = assignedCell(m_table, sheetRow, assigned, fieldId);
    return limit > 0 ? text.left(limit) : text;
}

// --- staged rows ---------------------------------------------------------------------------------

int PartnerImport::stage(bool ticked)
{
    // Cleared before the name check, so a map without a name column leaves an empty list and not
    // the previous one.
    m_rows.clear();
    const QHash<QString, int> assigned = assignment();
    const QString nameField = profile().col("name");
    if (!assigned.contains(nameField))
        return 0;
    // r is kept as the key back to the sheet: if data row 1 has no name, rows 0 and 2 are staged
    // as list entries 0 and 1 with sheetRow 0 and 2.
    stageRows(m_rows, m_table.rows.size(), stagingProgressText(), [&](int r) {
        const QString name = cell(r, assigned, nameField);
        if (!name.isEmpty())
            m_rows.append({r, name, ticked, Staged, QString()});
    });
    return int(m_rows.size());
}

void PartnerImport::setRowSele(int row, bool sele) { SheetImport::setRowSele(m_rows, row, sele); }

void PartnerImport::setAllSele(bool sele) { SheetImport::setAllSele(m_rows, sele); }

// --- import -------------------------------------------------------------------------------------------

// What one import run looks up once and keeps up to date as it writes:
// statements prepared once, the names already taken, the next codes.
struct PartnerImport::RunState {
    db::StatementCache statements;
    // Field id to sheet column, taken from the column map once at the start of the run.
    QHash<QString, int> assigned;
    QSet<QString> names;          // partner names, folded as the NOCASE column compares
    QSet<QString> supplierTypes;  // jxc_ghstype names, folded
    QHash<QString, QString> customerTypes;  // jxc_khtype folded name -> code
    QSet<QString> zones;          // jxc_zone names, folded
    // Name of the type whose code is kRetailType, stored for customers whose own type is not
    // found.
    QString retailName;
    QString nextSn;   // the next partner code (from the code index, then counted on)
    QString nextDjh;  // the next opening's number ('' until the first opening)
    QString date;
    QString handler;  // the default staff code
};

namespace {

// Loads the first column of a query as a set of folded texts, so importRow can test for duplicates
// without a query per row. Whoever looks something up in the set must fold it with foldLatinCase
// as well, or names differing only in case would be missed.
QSet<QString> foldedColumn(const QString &sql)
{
    QSet<QString> set;
    QSqlQuery q = db::run(sql);
    while (q.next())
        set.insert(foldLatinCase(db::fieldText(q, 0)));
    return set;
}

} // namespace

PartnerImport::Result PartnerImport::run()
{
    // The wrapper puts the staged rows back when the run throws, so no row claims an import that
    // was rolled back.
    return keepingRowsOnFailure(m_rows, [&] {
        // Opened before the lookups, so the names and codes read below belong to the same
        // transaction as the writes based on them.
        Transaction tx;
        const PartnerProfile &p = profile();
        RunState state;
        state.assigned = assignment();
        state.names = foldedColumn(QStringLiteral("select %1 from %2").arg(p.col("name"), p.table));
        state.zones = foldedColumn(QStringLiteral("select z_name from jxc_zone"));
        if (p.kind == PartnerKind::Supplier) {
            state.supplierTypes = foldedColumn(QStringLiteral("select gt_name from jxc_ghstype"));
        } else {
            state.retailName = db::getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=?"), {kRetailType});
            // Descending ids make the oldest row come last and overwrite: for a name held by ids 3
            // and 7, the code of id 3 remains.
            QSqlQuery q = db::run(QStringLiteral("select kt_name,kt_sn from jxc_khtype order by id desc"));
            while (q.next())  // the first row of a name wins, as a lookup by name finds it
                state.customerTypes.insert(foldLatinCase(db::fieldText(q, 0)), db::fieldText(q, 1));
        }
        state.nextSn = getNextSn(p.table, p.col("sn"));
        // Date and handler are read once, so every opening of a run carries the same ones, even
        // past midnight.
        state.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        state.handler = getDefaultUserSn();

        const Result result =
            importRows(m_rows, importProgressText(), false, [&](Row &row) { importRow(row, state); });
        // Reached only when the row loop ended without an exception; refused rows do not prevent
        // the commit.
        tx.commit();
        return result;
    });
}

// Imports one row in two phases. The checks on name and amount come first and return before
// anything is written, so a refused row uses up no partner code or opening number and adds no type
// or zone. After that come the partner, its opening, and a missing type or zone; a database error
// there throws out of the run.
void PartnerImport::importRow(Row &row, RunState &state)
{
    const PartnerProfile &s = profile();
    const QHash<QString, int> &assigned = state.assigned;
    auto fail = [&row](const QString &status) {
        row.image = Failed;
        row.status = status;
    };
    // A name is never cut: a cut name could meet another partner's.
    const QString name = cell(row.sheetRow, assigned, s.col("name"));
    if (name.isEmpty())
        return fail(emptyNameText());
    // 64 characters pass and 65 are refused.
    if (name.size() > kNameLimit)
        return fail(nameTooLongText(m_table.sheetRowNumber(row.sheetRow)));
    // The set also holds names written earlier in this run, so of two rows "abc" and "ABC" in one
    // workbook the second is refused.
    if (state.names.contains(foldLatinCase(name)))
        return fail(existsText());
    const QString amountText = cell(row.sheetRow, assigned, s.col("lwje"));
    double amount = 0;
    if (!amountText.isEmpty()) {
        bool beyond = false;
        // beyond separates a number that is too large from text that is no number, so each gets
        // its own message.
        if (!readFigure(amountText, amount, &beyond))
            return fail(beyond ? amountOutOfBoundsText() : badAmountText());
        amount = roundToDecimals(amount, kOpeningDecimals);
    }

    // "0" and an empty cell book nothing; any other number books the opening.
    const bool opening = !amountText.isEmpty() && amountText != QLatin1String("0");

    // Texts are stored as they stand in the workbook.
    const QString sn = state.nextSn;
    // Unlike the name, which is refused when too long, this derived text is fitted to its column.
    const QString jm = fitColumn(getPyjm(name), s.table, s.col("jm"));
    const QString zone = cell(row.sheetRow, assigned, QStringLiteral("z_name"), kZoneLimit);
    QStringList columns{s.col("sn"),   s.col("name"), s.col("jm"),      s.col("lxr"),    s.col("tele"),
                        s.col("address"), s.col("note"), QStringLiteral("z_name"), s.col("default"), s.col("forbid"),
                        s.col("lwje")};
    // The values must follow the order of columns above, one for one; the two plain zeros belong
    // to default and forbid.
    QVariantList values{sn,
                        name,
                        jm,
                        cell(row.sheetRow, assigned, s.col("lxr"), kLxrLimit),
                        cell(row.sheetRow, assigned, s.col("tele"), kTeleLimit),
                        cell(row.sheetRow, assigned, s.col("address"), kAddressLimit),
                        cell(row.sheetRow, assigned, s.col("note"), kNoteLimit),
                        zone,
                        0,
                        0,
                        // The balance: the opening is the partner's only ledger row.
                        opening ? amount : 0.0};
    QString supplierType;
    if (s.kind == PartnerKind::Supplier) {
        supplierType = cell(row.sheetRow, assigned, QStringLiteral("gt_name"), kTypeLimit);
        columns << QStringLiteral("gt_name");
        values << supplierType;
    } else {
        // Customer types are the price levels: an unknown type makes a retail customer.
        QString typeName = state.retailName;
        QString typeCode = kRetailType;
        if (assigned.contains(QStringLiteral("kt_name"))) {
            const QString named = cell(row.sheetRow, assigned, QStringLiteral("kt_name"), kTypeLimit);
            // The lookup ignores Latin case but the row stores the cell's own spelling: "vip"
            // finds the type "VIP" and is saved as "vip" with that type's code.
            const auto it = state.customerTypes.constFind(foldLatinCase(named));
            if (it != state.customerTypes.constEnd() && !it.value().isEmpty()) {
                typeName = named;
                typeCode = it.value();
            }
        }
        columns << QStringLiteral("kt_name") << QStringLiteral("kt_sn");
        values << typeName << typeCode;
    }
    // One mark per column: 12 for a supplier, 13 for a customer, who has both kt_name and kt_sn.
    // The columns depend only on the kind, so the statement text is the same for every row of a
    // run and the cached one can be reused.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    state.statements.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(s.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          values);
    state.names.insert(foldLatinCase(name));
    // Counted on only after the insert, so refused rows leave no gap in the codes.
    state.nextSn = followingMasterSn(sn, s.table);

    if (opening) {
        // The first opening of the run asks for a new number, later ones count on from it; a run
        // without openings asks for none.
        const QString djh = state.nextDjh.isEmpty() ? m_logic->newOpeningDjh() : state.nextDjh;
        m_logic->writeOpening(state.statements, sn, amount, state.handler, s.importNote, djh, state.date);
        state.nextDjh = followingDjh(djh);
    }

    if (!supplierType.isEmpty() && !state.supplierTypes.contains(foldLatinCase(supplierType))) {
        // The code is looked up afresh for each new type, since the ones added earlier in this run
        // are already in the table.
        db::execSql(QStringLiteral("insert into jxc_ghstype (gt_sn,gt_name,gt_default) values (?,?,0)"),
                    {getNextSn(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_sn")), supplierType});
        // Remembered so that the next row with this type does not insert it again.
        state.supplierTypes.insert(foldLatinCase(supplierType));
    }
    if (!zone.isEmpty() && !state.zones.contains(foldLatinCase(zone))) {
        addZoneIfMissing(zone);
        state.zones.insert(foldLatinCase(zone));
    }

    row.image = Imported;
    row.status = kImportSucceededText;
}

} // namespace jxc::masterdata

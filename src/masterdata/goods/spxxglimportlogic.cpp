/*
 * Turns a sheet held in memory into goods rows, in two passes over the same cells. Opening fills
 * the table and its column map, staging lists the rows to tick, and the run reads the cells again
 * through the map as it then stands, so a staged row carries only its sheet position, tick and
 * texts for display. A class must be set before the run, and staging needs it to show generated
 * codes. During a run one state object holds the stored codes, names and list entries, and each
 * imported row adds its own, so later rows are checked against earlier ones.
 */
#include "masterdata/goods/spxxglimportlogic.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/formats.h"
#include "core/books/ledgerbook.h"
#include "core/books/numbering.h"
#include "core/db/progress.h"
#include "core/base/searchcode.h"
#include "masterdata/goods/goodslogic.h"
#include "masterdata/mdcommon.h"
#include "masterdata/goods/plxxlogic.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <iterator>
#include <vector>

namespace jxc::masterdata {

namespace {

// Serves both as the i_tablename key of the field map and as the table whose column widths cut the
// texts.
const QString kGoods = QStringLiteral("jxc_goods");
constexpr int kNameLimit = 64;
constexpr int kCodeLimit = 32;
constexpr int kSearchCodeLimit = 32;

// The number fields of a row, in the order their cells are checked, and
// their places in that list.
const char *const kNumberFields[] = {"g_pjjj", "g_hyj", "g_kc", "g_jj", "g_sj", "g_sj1",
                                     "g_sj2",  "g_sj3", "g_sj4", "g_sj5", "g_zdkc"};
// Indexes the figures read in importRow, so the order must follow kNumberFields entry for entry.
// The assertion below compares only the counts; two swapped entries would still compile and put
// figures in the wrong columns.
enum NumberField { kPjjj, kHyj, kKc, kJj, kSj, kSj1, kSj2, kSj3, kSj4, kSj5, kZdkc, kNumberFieldCount };
static_assert(std::size(kNumberFields) == kNumberFieldCount);

// The quote of a code or name is stored as ‘, as everywhere else codes and
// names are typed.
QString quoteSafe(const QString &text) { return QString(text).replace(QLatin1Char('\''), QChar(0x2018)); }

// Names, units and the like compare as the NOCASE columns do: ASCII letters
// without regard to case, everything else exactly.
QString foldKey(const QString &text)
{
    // "Box" and "BOX" give the same key, while "É" and "é" stay different. Sets filled with these
    // keys must also be asked with them.
    QString key = text;
    for (QChar &c : key)
        if (c.unicode() < 128)
            c = c.toLower();
    return key;
}

QString nextCode(const QString &code)
{
    // A code that reads as a whole number counts up, 1009 to 1010. One with letters, or too long
    // for 64 bits, gets a 1 appended, A9 to A91, so repeated calls lengthen it.
    bool ok = false;
    const qint64 v = code.toLongLong(&ok);
    return ok ? QString::number(v + 1) : code + QLatin1Char('1');
}

// A list that takes the names the workbook brings: table, code, name.
struct ListDef {
    const char *field;  // the goods column naming the entry
    const char *table;
    const char *codeColumn;
    const char *nameColumn;
};
// importRow picks these entries by position: 0 unit, 1 specification, 2 colour, 3 shelf.
// Reordering them would send names to the wrong list.
const ListDef kLists[] = {
    {"dw_name", "jxc_dw", "dw_sn", "dw_name"},
    {"gg_name", "jxc_ggxh", "gg_sn", "gg_name"},
    {"color_name", "jxc_color", "color_sn", "color_name"},
    {"hj_name", "jxc_hjxx", "hj_sn", "hj_name"},
};

} // namespace

QString goodsImportNotNumberText(const QString &header)
{
    return QStringLiteral("导入失败,%1不是数字!").arg(header);
}

QString goodsImportOutOfBoundsText(const QString &header)
{
    return QStringLiteral("导入失败,%1超出范围（绝对值不能超过1000000000000）!").arg(header);
}

QString goodsImportTooLongText(int sheetRow, const QString &what, int limit)
{
    return QStringLiteral("导入失败,第%1行%2超过%3个字符!").arg(sheetRow).arg(what).arg(limit);
}

QString GoodsImport::Row::display() const
{
    return QLatin1Char('[') + (code.isEmpty() ? QStringLiteral("------") : code) + QLatin1Char(']') + name;
}

// --- the field map, the warehouses --------------------------------------------------------

QString GoodsImport::templatePath()
{
    return db::programFolder() + QStringLiteral("/模板文件/商品信息模板.xlsx");
}

QList<GoodsImport::Field> GoodsImport::fields()
{
    QList<Field> list;
    QSqlQuery q = db::run(QStringLiteral("select i_fieldid,i_fieldname from jxc_import where i_tablename=? order by id"),
                          {kGoods});
    while (q.next())
        list.append({db::fieldText(q, 0), db::fieldText(q, 1)});
    return list;
}

QString GoodsImport::fieldName(const QString &fieldId)
{
    if (fieldId.isEmpty())
        return {};
    // When the map lists a field more than once, the entry with the lowest id names it.
    return db::getSqlValue(QStringLiteral("select i_fieldname from jxc_import where i_tablename=? and i_fieldid=? "
                                          "order by id limit 1"),
                           {kGoods, fieldId});
}

ComboItems GoodsImport::warehouseItems() { return PlxxLogic::warehouseItems(); }

// --- the class ----------------------------------------------------------------------------------

bool GoodsImport::hasSubClasses(int key)
{
    return !db::getSqlValue(QStringLiteral("select id from jxc_goodsclass where gc_pid=? limit 1"), {key}).isEmpty();
}

GoodsClass GoodsImport::firstLeafClass()
{
    // The tree in its order: the children of a node by gc_key, depth first.
    QHash<int, QList<int>> children;
    // The links are gathered first and sorted into roots and children afterwards, because a class
    // may come before its parent in gc_key order and would otherwise look parentless.
    QList<int> roots;
    QSqlQuery q = db::run(QStringLiteral("select gc_key,gc_pid,gc_sn from jxc_goodsclass order by gc_key"));
    QHash<int, QString> codes;
    QSet<int> keys;
    QList<QPair<int, int>> links;
    while (q.next()) {
        const int key = q.value(0).toInt();
        keys.insert(key);
        codes.insert(key, db::fieldText(q, 2));
        links.append({key, q.value(1).toInt()});
    }
    for (const auto &[key, pid] : links) {
        // A class whose parent key is not in the table counts as a root, so its branch is still
        // searched.
        if (pid == 0 || !keys.contains(pid))
            roots.append(key);
        else
            children[pid].append(key);
    }
    // The stack is taken from its end, so roots and children go on in reverse. With roots 1 and 5,
    // and 2 and 3 under 1, it starts as 5,1; taking 1 leaves 5,3,2, and 2 is looked at next.
    QList<int> stack(roots.crbegin(), roots.crend());
    QSet<int> seen;
    while (!stack.isEmpty()) {
        const int key = stack.takeLast();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QList<int> kids = children.value(key);
        if (kids.isEmpty()) {
            // A leaf without a code is passed over, since setClass would refuse it; the search
            // goes on with the next branch.
            if (!codes.value(key).isEmpty())
                return GoodsClassLogic::classOfKey(key);
            continue;
        }
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.append(*it);
    }
    return {};
}

bool GoodsImport::setClass(const GoodsClass &c)
{
    // The sub-class query runs last, only for a class that exists and has a code. It asks the
    // database at the moment of choosing, and run does not ask again.
    if (!c.exists() || c.sn.isEmpty() || hasSubClasses(c.key))
        return false;
    m_class = c;
    return true;
}

// --- the column map ---------------------------------------------------------------------------------

void GoodsImport::open(const QString &path)
{
    // The sheet is read into a local first: if reading throws, the workbook opened before stays
    // with its map and rows.
    const sheet::SheetTable table = sheet::readFirstSheet(path);
    open(table);
    // Set last, because opening the table empties the path.
    m_path = path;
}

void GoodsImport::open(const sheet::SheetTable &table)
{
    m_table = table;
    m_path.clear();
    m_open = true;
    m_columns = columnsOf(table.header, kGoods);
    // Staged rows refer to the sheet by row number, so those of the former sheet must go.
    m_rows.clear();
}

void GoodsImport::clear()
{
    m_table = {};
    m_path.clear();
    m_open = false;
    m_columns.clear();
    m_rows.clear();
}

void GoodsImport::setColumnSele(int column, bool sele)
{
    if (column < 0 || column >= m_columns.size())
        return;
    Column &c = m_columns[column];
    c.sele = sele;
    if (!sele)
        c.fieldId.clear();
}

void GoodsImport::setColumnField(int column, const QString &fieldId)
{
    // A column that is not ticked ignores the field, which keeps the rule that an unticked column
    // has none.
    if (column >= 0 && column < m_columns.size() && m_columns.at(column).sele)
        m_columns[column].fieldId = fieldId;
}

QString GoodsImport::cell(int sheetRow, const QHash<QString, int> &assigned, const QString &fieldId) const
{
    return assignedCell(m_table, sheetRow, assigned, fieldId);
}

// --- staged rows ----------------------------------------------------------------------------------------

int GoodsImport::stage(bool ticked, bool autoNumber)
{
    m_rows.clear();
    const QHash<QString, int> assigned = assignment();
    const QString nameField = QStringLiteral("g_name");
    // Without a column mapped to the name nothing can be listed, and the list staged before is
    // already gone.
    if (!assigned.contains(nameField))
        return 0;
    // Stays empty without automatic numbering or without a class; rows then show no generated
    // code.
    QString next = autoNumber && hasClass() ? getNewGoodsSn(m_class.cid) : QString();
    stageRows(m_rows, m_table.rows.size(), kGoodsStagingProgressText, [&](int r) {
        const QString fullName = quoteSafe(cell(r, assigned, nameField));
        // The cut is for the list only. The run reads the whole cell again and refuses a name over
        // the limit instead of storing the cut one.
        const QString name = fullName.left(kNameLimit);
        if (name.isEmpty())
            return;
        QString code;
        if (autoNumber && fullName.size() > kNameLimit) {
            // The import refuses the row: it takes no code.
        } else if (autoNumber) {
            // The codes shown are a forecast; the run works out its own and does not read them. If
            // the class's next code is 1005 and 1006 is taken, two rows show 1005 and 1007.
            while (!next.isEmpty() && GoodsLogic::isCodeTaken(next))
                next = nextCode(next);
            code = next;
            // An empty code must stay empty here, since nextCode would turn it into "1".
            if (!next.isEmpty())
                next = nextCode(next);
        } else {
            code = quoteSafe(cell(r, assigned, QStringLiteral("g_sn")));
        }
        m_rows.append({r, code, name, ticked, Staged, QString()});
    });
    return int(m_rows.size());
}

void GoodsImport::setRowSele(int row, bool sele) { SheetImport::setRowSele(m_rows, row, sele); }

void GoodsImport::setAllSele(bool sele) { SheetImport::setAllSele(m_rows, sele); }

// --- import ---------------------------------------------------------------------------------------------------

struct GoodsImport::RunState {
    Options options;
    QHash<QString, int> assigned;
    LedgerBook *book = nullptr;
    QString code;  // the next new code of the class
    QString supplier;
    QString handler;
    QString today;
    // Filled from the database only when names must be unique; otherwise it holds just the names
    // this run has imported, and nobody asks it.
    QSet<QString> names;                  // stored goods names (uniqueNames)
    QSet<QString> codes;                  // stored goods codes, folded as the NOCASE column compares
    QHash<QString, QSet<QString>> lists;  // list table -> its names
    QHash<QString, int> widths;           // goods column -> width
    // The opening stock of the imported rows, posted together once every
    // goods row is written (the same books as row by row).
    std::vector<OpeningStock> openings;

    // Keyed by the address of the literal, not its text. The same name written at two places may
    // take two entries, which costs a second lookup but gives the same column.
    QHash<const char *, int> fieldColumns;  // field name -> its column in the sheet, -1 when unmapped
    // The column a field is read from, looked up once per field (a row
    // reads some twenty fields).
    int columnOf(const char *field)
    {
        auto it = fieldColumns.constFind(field);
        if (it == fieldColumns.cend())
            it = fieldColumns.insert(field, assigned.value(QString::fromLatin1(field), -1));
        return it.value();
    }

    QString fit(const QString &text, const QString &column)
    {
        // The width of a column is looked up at its first use and kept for the rest of the run; a
        // width of 0 or less means the text is not cut.
        auto it = widths.find(column);
        if (it == widths.end())
            it = widths.insert(column, columnWidth(kGoods, column));
        return it.value() > 0 ? text.left(it.value()) : text;
    }
    bool codeTaken(const QString &code) const { return codes.contains(foldKey(code)); }
    // Starts with the given code itself and returns it unchanged when free. It reserves nothing:
    // the code counts as taken only once importRow has put it in the set.
    QString freeCode(QString code)
    {
        while (codeTaken(code))
            code = nextCode(code);
        return code;
    }
};

GoodsImport::Result GoodsImport::run(const Options &options)
{
    if (!hasClass())
        throw AppError(kChooseGoodsClassText);
    if (options.ckSn.isEmpty())
        throw AppError(QStringLiteral("请添加仓库信息！"));
    // A refused row returns normally and the loop goes on, whereas an exception leaves this block
    // before the commit, undoing the books and restoring the rows' texts.
    return keepingRowsOnFailure(m_rows, [&] {
        Transaction tx;
        LedgerBook book;
        RunState state;
        state.options = options;
        state.assigned = assignment();
        state.book = &book;
        state.supplier = db::getSqlValue(QStringLiteral("select ghs_sn from jxc_ghsxx where ghs_default<>0 order by id"));
        state.handler = getDefaultUserName();
        state.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (options.autoNumber)
            state.code = getNewGoodsSn(m_class.cid);
        {
            // Stored codes are loaded once, so each row is checked in memory. The set stays right
            // only because importRow adds every code it writes.
            QSqlQuery q = db::run(QStringLiteral("select g_sn from jxc_goods where g_sn is not null"));
            while (q.next())
                state.codes.insert(foldKey(q.value(0).toString()));
        }
        if (options.uniqueNames) {
            QSqlQuery q = db::run(QStringLiteral("select g_name from jxc_goods"));
            while (q.next())
                state.names.insert(foldKey(db::fieldText(q, 0)));
        }
        for (const ListDef &l : kLists) {
            QSet<QString> &names = state.lists[QString::fromLatin1(l.table)];
            QSqlQuery q = db::run(QStringLiteral("select %1 from %2").arg(QLatin1String(l.nameColumn), QLatin1String(l.table)));
            while (q.next())
                names.insert(foldKey(db::fieldText(q, 0)));
        }
        const Result result =
            importRows(m_rows, kGoodsImportProgressText, true, [&](Row &row) { importRow(row, state); });
        // The order matters: the opening stocks need the goods rows written above, the book is
        // finished once they are posted, and the commit comes last so that goods and stock are
        // kept together or not at all.
        GoodsLogic::postOpeningStocks(book, state.openings);
        book.finish();
        tx.commit();
        return result;
    });
}

// Every check comes before the first write, which is why a refused row changes nothing. A new
// check belongs above the insert into jxc_goods.
void GoodsImport::importRow(Row &row, RunState &s)
{
    auto fail = [&row, &s](const QString &status) {
        row.image = Failed;
        row.status = status;
        // A generated code belongs to imported rows only.
        if (s.options.autoNumber)
            row.code.clear();
    };
    const int r = row.sheetRow;
    auto mapped = [&s](const char *field) { return s.columnOf(field) >= 0; };
    auto text = [&](const char *field) {
        const int column = s.columnOf(field);
        return column < 0 ? QString() : m_table.cell(r, column).trimmed();
    };

    // Codes and names are never cut: a cut one could meet another's.
    const QString name = quoteSafe(text("g_name"));
    if (name.isEmpty())
        return fail(kGoodsNameRequiredText);
    if (name.size() > kNameLimit)
        return fail(goodsImportTooLongText(m_table.sheetRowNumber(r), QStringLiteral("商品名称"), kNameLimit));

    // The code: a new code of the class, or the row's own.
    QString code;
    if (s.options.autoNumber) {
        // The code moves on only after a successful import. If a row offered 1005 is refused for a
        // bad number, the next row gets 1005, so refusals leave no gaps.
        s.code = s.freeCode(s.code);
        code = s.code;
    } else {
        code = quoteSafe(text("g_sn"));
        if (code.size() > kCodeLimit)
            return fail(goodsImportTooLongText(m_table.sheetRowNumber(r), QStringLiteral("商品编号"), kCodeLimit));
        // A row with a blank code cell gets a new code of the class even without automatic
        // numbering; freeCode steps over the codes this run has already given out.
        if (code.isEmpty())
            code = s.freeCode(getNewGoodsSn(m_class.cid));
        if (s.codeTaken(code)) {
            row.code = code;
            return fail(kGoodsImportCodeExistsText);
        }
    }
    // The set also holds the names imported earlier in this run, so of two equal names in one
    // sheet the second is refused.
    if (s.options.uniqueNames && s.names.contains(foldKey(name)))
        return fail(kGoodsImportNameExistsText);

    // Numbers: every mapped number cell must read as a figure the books take.
    double n[kNumberFieldCount] = {};
    // The first bad cell in the order of kNumberFields decides the status; later ones are not
    // reported.
    for (int i = 0; i < kNumberFieldCount; ++i) {
        bool beyond = false;
        if (!readFigure(text(kNumberFields[i]), n[i], &beyond)) {
            // An unmapped field reads as empty and counts as 0, so a cell that fails here has a
            // column and the index is not -1.
            const QString header = m_columns.at(s.columnOf(kNumberFields[i])).header;
            return fail(beyond ? goodsImportOutOfBoundsText(header) : goodsImportNotNumberText(header));
        }
    }
    const int xsws = ctx().xsws();
    auto money = [xsws](double v) { return roundToDecimals(v, xsws); };
    double a = money(n[kPjjj]);
    double v = money(n[kHyj]);
    // Rounded before it is compared with 0, so a quantity that rounds away counts as no stock.
    const double q = roundToDecimals(n[kKc], ctx().cbjs());
    // A cost total overrides a typed average. With average 5, total 100, quantity 30 and two
    // decimals, the average becomes 3.33 and the total stays 100, not 99.90.
    if (v != 0 && q != 0)
        a = money(v / q);
    double p = 0;
    // With only price 2.5 and quantity 10 given, the average becomes 2.5 and the total below 25.
    // Without a price column the purchase price stays 0 even when there is an average.
    if (mapped("g_jj")) {
        p = money(n[kJj]);
        if (a == 0)
            a = p;
        if (p == 0)
            p = a;
    }
    if (a != 0 && q != 0 && v == 0)
        v = money(q * a);
    // Figures within bounds each may make one beyond them together.
    for (const auto &[figure, header] : {std::pair{a, QStringLiteral("成本均价")}, std::pair{v, QStringLiteral("成本总额")},
                                         std::pair{p, QStringLiteral("预设进价")}}) {
        // Quantity 10000000 and average 1000000 each pass alone, but their total of 10000000000000
        // is beyond the limit. The headers are fixed texts because such a figure may come from no
        // single cell.
        if (!isFigureWithinBounds(figure))
            return fail(goodsImportOutOfBoundsText(header));
    }

    const QString unit = s.fit(text("dw_name"), QStringLiteral("dw_name"));
    const QString spec = s.fit(text("gg_name"), QStringLiteral("gg_name"));
    const QString colour = s.fit(text("color_name"), QStringLiteral("color_name"));
    // Only an unmapped shelf column gives the default shelf; a mapped but empty cell stores an
    // empty shelf and adds nothing to the list.
    const QString shelf = mapped("hj_name") ? s.fit(text("hj_name"), QStringLiteral("hj_name")) : kGoodsImportDefaultShelf;
    const QString remark = s.fit(text("g_bz"), QStringLiteral("g_bz"));
    // Without the column the value is NULL; with it an empty cell gives 0, and a fraction is
    // rounded to a whole number.
    const QVariant minStock =
        mapped("g_zdkc") ? QVariant(qint64(std::llround(n[kZdkc]))) : QVariant(QMetaType(QMetaType::Int));
    // The values are bound by position and must follow the column list of the insert. The purchase
    // price stands three times, for g_jj, g_scjj and g_cbj.
    QVariantList values{code,
                        name,
                        getPyjm(name).left(kSearchCodeLimit),
                        p,
                        money(n[kSj]),
                        minStock,
                        s.fit(text("g_sccs"), QStringLiteral("g_sccs")),
                        remark,
                        q,
                        p,
                        p,
                        s.fit(text("g_sptm"), QStringLiteral("g_sptm")),
                        a,
                        s.supplier,
                        m_class.cid,
                        m_class.sn,
                        unit,
                        spec,
                        colour,
                        v,
                        shelf};
    // These five fill the last placeholders; the columns after them take the constants written in
    // the statement.
    for (const int level : {kSj1, kSj2, kSj3, kSj4, kSj5})
        values << money(n[level]);
    s.book->write(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_jj,g_sj,g_zdkc,g_sccs,g_bz,g_kc,g_scjj,"
                                 "g_cbj,g_sptm,g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_hyj,hj_name,"
                                 "g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_tjsp,g_cgpl,g_xspl,g_jy,g_tsjf,g_clxs,g_tjqx,g_dxdz,"
                                 "g_tj,g_yjlx,g_tssp,g_tclb,g_tc,g_dzll,g_tym) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                 "?,?,?,?,?,?,?,?,?,?,?,0,0,0,0,0,0,0,0,0,0,0,0,0,1,'')"),
                  values);

    // The lists take the names they lack.
    auto addToList = [&s](const ListDef &l, const QString &entry) {
        if (entry.isEmpty())
            return;
        QSet<QString> &names = s.lists[QString::fromLatin1(l.table)];
        const QString key = foldKey(entry);
        if (names.contains(key))
            return;
        const QString table = QString::fromLatin1(l.table);
        const QString sn = getNextSn(table, QString::fromLatin1(l.codeColumn));
        if (table == QLatin1String("jxc_hjxx"))
            s.book->write(QStringLiteral("insert into jxc_hjxx (hj_sn,hj_name,hj_wz,hj_flag) values (?,?,?,'0')"),
                          {sn, entry, kGoodsImportShelfPlace});
        else
            s.book->write(QStringLiteral("insert into %1 (%2,%3) values (?,?)")
                              .arg(table, QLatin1String(l.codeColumn), QLatin1String(l.nameColumn)),
                          {sn, entry});
        // Remembered so that the next row naming the same entry does not add it again.
        names.insert(key);
    };
    // Unit and shelf need no test for a mapped column: an unmapped unit is empty and is skipped,
    // and the default shelf has to be added even when unmapped.
    addToList(kLists[0], unit);
    if (mapped("gg_name"))
        addToList(kLists[1], spec);
    if (mapped("color_name"))
        addToList(kLists[2], colour);
    addToList(kLists[3], shelf);

    // Only queued here; run posts the queue after the last row.
    OpeningStock opening;
    opening.gSn = code;
    opening.ckSn = s.options.ckSn;
    opening.quantity = q;
    opening.date = s.today;
    opening.note = remark;
    opening.handlerName = s.handler;
    s.openings.push_back(opening);

    // Reached only after the goods row is written, so refused rows block neither their code nor
    // their name for later rows.
    s.codes.insert(foldKey(code));
    s.names.insert(foldKey(name));
    if (s.options.autoNumber)
        s.code = nextCode(s.code);
    row.code = code;
    row.image = Imported;
    row.status = kGoodsImportSucceededText;
}

} // namespace jxc::masterdata

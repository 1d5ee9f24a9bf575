#include "ui/gridmodel.h"

#include "core/base/errorhandler.h"
#include "core/base/formats.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/exactsum.h"
#include "core/db/groupedtext.h"
#include "core/db/progress.h"
#include "core/db/worktable.h"
#include "ui/datagrid.h"
#include "ui/gridsql.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace jxc {

QString numberFilterRefusal(const QString &text)
{
    return QStringLiteral("查找的内容“%1”不是数字：该栏目只能按数字查找，请输入数字后重试。").arg(text.trimmed());
}

QString foldLatinCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(u + (u'a' - u'A'));
    }
    return out;
}

bool isNumberValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

namespace {

// Ordering of the handed-over rows: NULL first, then numbers by value, then
// texts without regard to the case of A-Z.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull();
    const bool bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool anum = isNumberValue(a);
    const bool bnum = isNumberValue(b);
    if (anum && bnum) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (anum != bnum)
        return anum ? -1 : 1;
    return foldLatinCase(db::valueText(a)).compare(foldLatinCase(db::valueText(b)));
}

// Reports an error of a statement that ran on behalf of the view (scrolling,
// painting): the program-wide handler shows it once control is back in the
// event loop, since Qt's painting must not be unwound by an exception.
void reportLater(const std::exception &e)
{
    const UnhandledErrorOutcome outcome = classifyUnhandledError(e);
    QTimer::singleShot(0, [outcome] {
        if (reportUnhandledError(outcome))
            std::exit(1);
    });
}

// The current row's first `fields` values.
QVector<QVariant> rowOf(const GridRows &q, int fields)
{
    QVector<QVariant> row(fields);
    for (int i = 0; i < fields; ++i)
        row[i] = q.value(i);
    return row;
}

} // namespace

template <typename F>
void GridModel::watched(F &&run) const
{
    GridWatch watch(database());
    ++m_running;
    const auto done = qScopeGuard([this] { --m_running; });
    try {
        run();
    } catch (const DbError &) {
        if (watch.cancelled())
            throw OperationCancelled();
        throw;
    }
    // A driver's statement stops quietly when interrupted: its rows are not the result.
    if (watch.cancelled())
        throw OperationCancelled();
}

GridModel::GridModel(DataGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

QString GridModel::unorderedSql(const QString &sql) { return closingOrderRemoved(sql); }

// --- sources -----------------------------------------------------------------------

QSqlDatabase GridModel::database() const
{
    // By name at each statement: the grid holds no handle that would keep a
    // closed or re-opened connection alive.
    return QSqlDatabase::database(m_connection, false);
}

void GridModel::setQuery(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    beginResetModel();
    const QString text = stripSemicolons(sql);
    // The same select again (new values for its placeholders) has the same
    // fields: the first page checks them against its own. On a server the
    // fields order the pages (tieBreak) before the first page comes: they
    // are asked for again.
    if (m_kind != Kind::Query || m_connection != database.connectionName() || m_sql != text
        || db::pagesNeedTieBreak(database))
        m_fields.clear();
    m_kind = Kind::Query;
    m_connection = database.connectionName();
    m_sql = text;
    m_binds = binds;
    m_allRows.clear();
    try {
        watched([this] { load(); });
    } catch (...) {
        m_kind = Kind::None;
        m_failed = true;
        m_rows.clear();
        m_atEnd = true;
        resolveColumns();
        endResetModel();
        throw;
    }
    endResetModel();
    Q_EMIT reloaded();
}

void GridModel::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    beginResetModel();
    m_kind = Kind::Rows;
    m_connection.clear();
    m_sql.clear();
    m_binds.clear();
    m_fields = fields;
    m_boolFields = QVector<bool>(fields.size(), false);
    m_numberFields = QVector<bool>(fields.size(), false);
    m_fieldIndex.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_fieldIndex.insert(fields.at(i).toLower(), i);
    m_allRows.clear();
    m_allRows.reserve(rows.size());
    for (const QVariantList &r : rows) {
        QVector<QVariant> row(fields.size());
        for (int i = 0; i < fields.size() && i < r.size(); ++i)
            row[i] = r.at(i);
        m_allRows.append(row);
    }
    // Yes/no fields are those whose every non-NULL value is a bool.
    for (int f = 0; f < fields.size(); ++f) {
        bool any = false;
        bool allBool = true;
        for (const auto &row : std::as_const(m_allRows)) {
            if (row.at(f).isNull())
                continue;
            any = true;
            if (row.at(f).metaType().id() != QMetaType::Bool) {
                allBool = false;
                break;
            }
        }
        m_boolFields[f] = any && allBool;
    }
    // Number fields are those whose every non-NULL value is a number.
    for (int f = 0; f < fields.size(); ++f) {
        bool any = false;
        bool allNumbers = true;
        for (const auto &row : std::as_const(m_allRows)) {
            if (row.at(f).isNull())
                continue;
            any = true;
            if (!isNumberValue(row.at(f)) || row.at(f).metaType().id() == QMetaType::Bool) {
                allNumbers = false;
                break;
            }
        }
        m_numberFields[f] = any && allNumbers;
    }
    try {
        load();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
    Q_EMIT reloaded();
}

void GridModel::clearSource()
{
    beginResetModel();
    m_kind = Kind::None;
    m_connection.clear();
    m_sql.clear();
    m_binds.clear();
    m_fields.clear();
    m_boolFields.clear();
    m_numberFields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_allRows.clear();
    m_atEnd = true;
    m_aggValid = true;
    m_count = 0;
    m_sums.clear();
    resolveColumns();
    endResetModel();
    Q_EMIT reloaded();
}

void GridModel::reload()
{
    if (m_kind == Kind::None)
        return;
    beginResetModel();
    try {
        watched([this] { load(); });
    } catch (...) {
        m_failed = true;
        m_rows.clear();
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
    Q_EMIT reloaded();
}

bool GridModel::canNarrowTo(const GridFilter &filter) const
{
    // Only a select whose rows under the present filter are all at hand, and
    // a new filter that can only drop rows from them: every new item a
    // "contains" whose text holds the text of an old "contains" item on the
    // same field (typing on in a search box).
    if (m_kind != Kind::Query || !allFetched() || filter.isEmpty())
        return false;
    QVector<int> fields;
    for (const GridFilterItem &item : filter.items()) {
        const int f = fieldIndex(item.field);
        if (f < 0 || item.op != GridFilterItem::Op::Contains)
            return false;
        if (!m_filter.isEmpty()) {
            const QString text = foldLatinCase(item.text);
            bool narrower = false;
            for (const GridFilterItem &old : m_filter.items()) {
                narrower |= old.op == GridFilterItem::Op::Contains && fieldIndex(old.field) == f
                    && text.contains(foldLatinCase(old.text));
            }
            if (!narrower)
                return false;
        }
        fields << f;
    }
    // Texts only: a number would be matched by the database in its own
    // text form, which the rows at hand do not carry.
    for (const auto &row : m_rows) {
        for (int f : std::as_const(fields)) {
            const QVariant &v = row.at(f);
            if (!v.isNull() && v.metaType().id() != QMetaType::QString)
                return false;
        }
    }
    return true;
}

void GridModel::setFilter(const GridFilter &filter)
{
    if (canNarrowTo(filter)) {
        beginResetModel();
        m_filter = filter;
        QVector<int> fields;
        QStringList needles;
        for (const GridFilterItem &item : filter.items()) {
            fields << fieldIndex(item.field);
            needles << foldLatinCase(item.text);
        }
        QVector<QVector<QVariant>> kept;
        for (const auto &row : std::as_const(m_rows)) {
            for (int i = 0; i < fields.size(); ++i) {
                if (foldLatinCase(row.at(fields.at(i)).toString()).contains(needles.at(i))) {
                    kept.append(row);
                    break;
                }
            }
        }
        m_rows = std::move(kept);
        m_aggValid = false;
        m_sums.clear();
        endResetModel();
        Q_EMIT reloaded();
        return;
    }
    const GridFilter previous = m_filter;
    m_filter = filter;
    try {
        reload();
    } catch (const OperationCancelled &) {
        // The operator stopped it: the grid stays empty rather than reading again.
        m_filter = previous;
        throw;
    } catch (...) {
        // A filter that cannot be applied leaves the grid as it was.
        m_filter = previous;
        reload();
        throw;
    }
}

void GridModel::setSort(const QString &field, Qt::SortOrder order)
{
    const QString previousField = m_sortField;
    const Qt::SortOrder previousOrder = m_sortOrder;
    m_sortField = field;
    m_sortOrder = order;
    try {
        reload();
    } catch (const OperationCancelled &) {
        m_sortField = previousField;
        m_sortOrder = previousOrder;
        throw;
    } catch (...) {
        m_sortField = previousField;
        m_sortOrder = previousOrder;
        reload();
        throw;
    }
}

// --- loading ------------------------------------------------------------------------

void GridModel::load()
{
    m_failed = false;
    m_byKeys = false;
    m_keys.clear();
    m_keysRead = 0;
    m_rows.clear();
    m_aggValid = false;
    m_sums.clear();
    m_count = 0;
    m_pagedByKeys = false;
    m_pagedOwn = false;
    m_figuresFromSource = false;
    if (m_kind == Kind::Rows) {
        checkFilterFields();
        applyRowsFilterAndSort();
        m_atEnd = true;
        resolveColumns();
        return;
    }
    m_atEnd = false;
    m_nextPage = kFirstPage;
    // Footers that show figures are wanted with the first page. Where that
    // page's statement computes every row of a grouping select anyway, the
    // page and the figures come from one pass over the result instead of two.
    std::optional<QStringList> figures = footerFigures();
    // Figures the window knows for the whole source: the page is read alone.
    KnownFigures known;
    if (figures && m_filter.isEmpty() && m_figuresSource)
        known = m_figuresSource();
    if (known)
        figures.reset();
    const bool accelerated = figures && accelerationsApply(database());
    // A few rows' page and figures: one statement on a server, the figures
    // as totals over the whole result beside each row of the page. A
    // grouping's result is few rows (one a group) whatever its period.
    const bool fewBeside = figures && (m_fewRows || groupsRows(m_sql)) && db::figuresBesideFewRows(database());
    const bool onePass = (accelerated && groupsRows(m_sql)) || fewBeside;
    // A select sorted whole before its first page: the figures are tallied
    // on that same pass (see fetchFirstPageTallied). A grouping's too, where
    // its program lets the tally see every row; else (onePass) its figures
    // are window aggregates beside the page.
    const bool tally = accelerated && !fewBeside && GridTally::canTally(database(), m_sql);
    // The fields of the select: told by the first page itself unless the
    // filter, the sort or the figures, which name fields, must be checked
    // and put into that page's statement first.
    // On a server the select's own closing order takes every field as its
    // last keys (tieBreak), which the page's statement must name too.
    const bool ownOrderTied =
        db::pagesNeedTieBreak(database()) && closingOrderRemoved(m_sql).size() < m_sql.size() && !ownOrderTotal();
    const bool ownFirstPage = figures && m_filter.isEmpty() && m_sortField.isEmpty()
        && !m_ownFirstPage.statement.isEmpty();
    const bool knownFields = m_fields.isEmpty() && takeKnownFields();
    if (m_fields.isEmpty()
        && (!m_filter.isEmpty() || !m_sortField.isEmpty() || onePass || tally || ownOrderTied || keyedFirstPage()
            || ownFirstPage)) {
        GridRows q = read(QStringLiteral("select * from (%1) jxc_grid_src limit 0").arg(m_sql), m_binds);
        q.next();
        takeFields(q);
    }
    checkFilterFields();
    if (knownFields) {
        // The fields kept from an earlier run of the same text name the
        // filter, the sort and the tie-break of this one: should the select
        // have changed its fields since (a work table made anew), its
        // statement fails and the fields are looked at again.
        try {
            loadPages(figures, onePass, fewBeside, tally);
            takeKnownFigures(known);
        } catch (const DbError &) {
            if (GridWatch::active() && GridWatch::active()->cancelled())
                throw;
            m_knownFields.remove(knownFieldsKey());
            m_rows.clear();
            m_atEnd = false;
            m_fields.clear();
            load();
        }
        return;
    }
    loadPages(figures, onePass, fewBeside, tally);
    takeKnownFigures(known);
}

void GridModel::takeKnownFigures(const KnownFigures &known)
{
    if (!known)
        return;
    const std::optional<QStringList> figures = footerFigures();
    if (!figures)
        return;
    // Every summed field the select has must be known; else the footers
    // are read from the rows when shown.
    const QStringList wanted = knownSumFields(*figures);
    GridFigures taken;
    taken.count = known->first;
    for (const QString &f : wanted) {
        const auto it = known->second.constFind(f);
        if (it == known->second.cend())
            return;
        taken.sums << *it;
    }
    takeFigures(wanted, *figures, taken);
    m_figuresFromSource = true;
    // Every row at hand: the figures come from the rows, as they always do then.
    if (allFetched()) {
        m_aggValid = false;
        m_figuresFromSource = false;
    }
}

void GridModel::loadPages(const std::optional<QStringList> &figures, bool onePass, bool fewBeside, bool tally)
{
    bool done = false;
    // A few rows sorted by a field no two share: the page is cut from narrow
    // rows (that field and the summed ones), whose pass tallies the figures,
    // and only the page's own rows are read whole, by that field; so are
    // the later pages.
    if (readsByKeys())
        done = fetchFirstPageByKeys(figures.value_or(QStringList()));
    // A page cut from the narrow rows of the keys' select (setKeyedPages),
    // its own rows read whole after.
    if (!done && keyedFirstPage()) {
        const bool tallied = figures && accelerationsApply(database());
        // Figures not tallied on the keys' pass, or read with the page's
        // keys by the window's own statement: with the keys' own order,
        // read beside the page's keys from the keys read once.
        if (figures && (!tallied || !m_keyedFigures.statement.isEmpty()) && !m_keysOrder.isEmpty())
            done = fetchFirstPageAndFiguresByKeys(*figures);
        if (!done)
            done = fetchFirstPageByKeysSelect(figures, tallied);
        // Every row at hand: the figures come from the rows, as they always do then.
        if (done && allFetched())
            m_aggValid = false;
    }
    // A few rows of a select whose figures are not beside its page: the
    // page's statement reads on through them, tallying the figures on the
    // way (one pass instead of a page and an aggregate, and no copy of the
    // result for window aggregates or a sort kept whole).
    if (!done && figures && m_fewRows && !fewBeside)
        done = fetchFirstPageReadThrough(*figures);
    // The window's own statement of the page and the figures, in the
    // select's own order.
    if (!done && figures && m_filter.isEmpty() && m_sortField.isEmpty() && !m_ownFirstPage.statement.isEmpty()) {
        done = fetchOwnFirstPage(*figures);
        // Every row at hand: the figures come from the rows, as they always do then.
        if (done && allFetched())
            m_aggValid = false;
    }
    if (!done && (onePass || tally)) {
        QVariantList binds;
        const QString page = wrappedSql(&binds, true) + QStringLiteral(" limit ? offset ?");
        binds << kFirstPage << 0;
        if (fewBeside || m_tally.pageReadsWhole(database(), page, binds)) {
            // The tally adds the figures as the sort takes the rows in; the
            // window aggregates make SQLite copy the whole result first.
            if (tally)
                done = fetchFirstPageTallied(*figures);
            if (!done && onePass)
                done = fetchFirstPageWithFigures(*figures, fewBeside);
        }
        if (done && !m_atEnd && !m_filter.isEmpty() && m_count <= kNarrowCap) {
            // What the filter lets through is small: fetch it whole, as the
            // figures would, so further typing narrows it in memory.
            fetchPage(kNarrowCap - int(m_rows.size()));
        }
        // Every row at hand: the figures come from the rows, as they always do then.
        if (done && allFetched())
            m_aggValid = false;
    }
    if (!done)
        fetchPage(kFirstPage);
    resolveColumns();
    m_nextPage = kFirstPage * 2;
}

bool GridModel::fetchFirstPageReadThrough(const QStringList &sumFields)
{
    QVariantList binds;
    GridRows q = read(wrappedSql(&binds, true) + QStringLiteral(" limit -1"), binds);
    bool more = q.next();
    if (m_fields.isEmpty()) {
        takeFields(q);
        checkFilterFields();
    } else {
        bool same = q.columnCount() == m_fields.size();
        for (int i = 0; same && i < m_fields.size(); ++i)
            same = q.columnName(i) == m_fields.at(i);
        if (!same)
            return false;
    }
    const QStringList wanted = knownSumFields(sumFields);
    QVector<int> sumOf;
    for (const QString &f : wanted)
        sumOf << fieldIndex(f);
    // Added as the figures of rows at hand are (ensureAggregates).
    std::vector<db::ExactSum> sums(size_t(wanted.size()));
    const int nf = int(m_fields.size());
    qint64 count = 0;
    // What a filter lets through is kept whole when it is small, as the
    // figures of other selects fetch it, so further typing narrows it in memory.
    const int keep = m_filter.isEmpty() ? kFirstPage : kNarrowCap;
    m_rows.reserve(kFirstPage);
    for (; more; more = q.next()) {
        if (count < keep) {
            m_rows.append(rowOf(q, nf));
        }
        for (qsizetype i = 0; i < sumOf.size(); ++i) {
            const QVariant v = q.value(sumOf.at(i));
            sums[size_t(i)].add(isNumberValue(v) ? v.toDouble() : db::valueText(v).toDouble());
        }
        ++count;
    }
    if (count > m_rows.size())
        m_rows.resize(std::min<qsizetype>(m_rows.size(), kFirstPage));
    m_atEnd = count == m_rows.size();
    takeTalliedFigures(wanted, sumFields, count, sums);
    return true;
}

void GridModel::takeTalliedFigures(const QStringList &wanted, const QStringList &sumFields, qint64 count,
                                   const std::vector<db::ExactSum> &sums)
{
    GridFigures figures;
    figures.count = count;
    for (const db::ExactSum &s : sums)
        figures.sums << s.value();
    takeFigures(wanted, sumFields, figures);
    // Every row at hand: the figures come from the rows, as they always do then.
    if (allFetched())
        m_aggValid = false;
}

bool GridModel::hasGridFields(const GridRows &q) const
{
    if (q.columnCount() != int(m_fields.size()))
        return false;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (q.columnName(i) != m_fields.at(i))
            return false;
    }
    return true;
}

bool GridModel::sortsByUniqueField() const
{
    return !m_uniqueField.isEmpty() && !m_sortField.isEmpty() && fieldIndex(m_sortField) >= 0
        && fieldIndex(m_sortField) == fieldIndex(m_uniqueField);
}

bool GridModel::readsByKeys() const
{
    return m_fewRows && sortsByUniqueField();
}

bool GridModel::fetchFirstPageByKeys(const QStringList &sumFields)
{
    const QStringList wanted = knownSumFields(sumFields);
    QStringList narrow{quoteSqlName(m_fields.at(fieldIndex(m_sortField)))};
    for (const QString &f : wanted)
        narrow << quoteSqlName(m_fields.at(fieldIndex(f)));
    // Added as the figures of rows at hand are (ensureAggregates).
    std::vector<db::ExactSum> sums(size_t(wanted.size()));
    std::vector<qint64> keys;
    // What a filter lets through is kept whole when it is small, as the
    // figures of other selects fetch it, so further typing narrows it in memory.
    const bool keepAll = !m_filter.isEmpty();
    qint64 first = 0;
    std::optional<GridRows> page;
    {
        // No order: the engine reads the rows the way their conditions
        // find them best, the keys are put in order here.
        QVariantList binds = m_binds;
        QString sql = QStringLiteral("select %1 from (%2) jxc_grid_src").arg(narrow.join(QLatin1Char(',')), m_sql);
        sql += whereClause(&binds);
        // Whole numbers only: their order is the same here and in the engine.
        // A value's number, read as the text's where it is text.
        const qsizetype n = wanted.size();
        // The keys in order and the first page's statement, made where the
        // narrow rows were read (aside on a server, where the page's rows
        // are then read on the same trip): members are only read there.
        const auto pageStatement = [&](QString *pageSql, QVariantList *pageBinds) {
            sortKeys(keys, m_sortOrder);
            const qint64 count = qint64(keys.size());
            first = !keepAll || count > kNarrowCap ? std::min<qint64>(kFirstPage, count) : count;
            // None, or more than one statement binds: read after.
            if (first == 0 || first > kMaxPage)
                return false;
            *pageSql = rowsByKeysSql(keys, 0, qsizetype(first), pageBinds);
            return true;
        };
        if (!readKeyedRows(sql, binds, int(n),
                           [&](qint64 key, const double *values) {
                               keys.push_back(key);
                               for (qsizetype i = 0; i < n; ++i)
                                   sums[size_t(i)].add(values[i]);
                           },
                           pageStatement, &page))
            return false;
    }
    const qint64 count = qint64(keys.size());
    QVector<QVector<QVariant>> rows;
    const bool taken = page ? takeRowsByKeys(*page, keys, 0, qsizetype(first), &rows, true)
                            : readRowsByKeys(keys, 0, qsizetype(first), &rows, true);
    if (!taken)
        return false;
    m_keys = std::move(keys);
    m_keysRead = std::min<qsizetype>(qsizetype(first), qsizetype(m_keys.size()));
    m_byKeys = true;
    m_rows = std::move(rows);
    m_atEnd = m_keysRead == qsizetype(m_keys.size());
    takeTalliedFigures(wanted, sumFields, count, sums);
    return true;
}

void GridModel::sortKeys(std::vector<qint64> &keys, Qt::SortOrder order)
{
    const bool descending = order == Qt::DescendingOrder;
    if (keys.size() < 2)
        return;
    // The keys of a short period lie close together (the ids of some weeks,
    // read by a date's index in an order of their own within each day): a
    // bitmap over their span puts them in order in two passes. A key met
    // twice, or a span too wide for the count, is sorted instead.
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    const qint64 first = *low;
    const quint64 span = quint64(*high) - quint64(first);
    if (span < quint64(64) * keys.size()) {
        std::vector<quint64> bits(size_t(span / 64 + 1), 0);
        bool twice = false;
        for (const qint64 k : keys) {
            const quint64 at = quint64(k) - quint64(first);
            quint64 &word = bits[size_t(at / 64)];
            const quint64 bit = quint64(1) << (at % 64);
            twice = (word & bit) != 0;
            if (twice)
                break;
            word |= bit;
        }
        if (!twice) {
            size_t out = descending ? keys.size() : 0;
            for (size_t w = 0; w < bits.size(); ++w) {
                for (quint64 word = bits[w]; word != 0; word &= word - 1) {
                    const qint64 k = qint64(quint64(first) + quint64(w) * 64 + quint64(std::countr_zero(word)));
                    if (descending)
                        keys[--out] = k;
                    else
                        keys[out++] = k;
                }
            }
            return;
        }
    }
    if (descending)
        std::sort(keys.begin(), keys.end(), std::greater<qint64>());
    else
        std::sort(keys.begin(), keys.end());
}

QString GridModel::rowsByKeysSql(const std::vector<qint64> &keys, qsizetype at, qsizetype n, QVariantList *binds) const
{
    const QString key = quoteSqlName(m_fields.at(fieldIndex(m_sortField)));
    const QString order =
        QStringLiteral(" order by %1%2").arg(key, m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" desc") : QString());
    QStringList marks;
    *binds = m_binds;
    for (qsizetype i = 0; i < n; ++i) {
        marks << QStringLiteral("?");
        *binds << keys[size_t(at + i)];
    }
    return QStringLiteral("select * from (%1) jxc_grid_src where %2 in (%3)").arg(m_sql, key, marks.join(QLatin1Char(',')))
        + order;
}

bool GridModel::takeRowsByKeys(GridRows &q, const std::vector<qint64> &keys, qsizetype at, qsizetype n,
                               QVector<QVector<QVariant>> *rows, bool strict) const
{
    const int nf = int(m_fields.size());
    const int keyField = fieldIndex(m_sortField);
    bool more = q.next();
    if (!hasGridFields(q))
        return false;
    qsizetype got = 0;
    for (; more; more = q.next()) {
        rows->append(rowOf(q, nf));
        ++got;
    }
    // The first page's rows by key are the page's: else the select's
    // rows changed between the two statements. Later a row gone since
    // is not shown.
    if (strict) {
        if (got != n)
            return false;
        for (qsizetype i = 0; i < n; ++i)
            if (rows->at(rows->size() - n + i).at(keyField).toLongLong() != keys[size_t(at + i)])
                return false;
    }
    return true;
}

bool GridModel::readRowsByKeys(const std::vector<qint64> &keys, qsizetype from, qsizetype to,
                               QVector<QVector<QVariant>> *rows, bool strict) const
{
    const qsizetype end = std::min<qsizetype>(qsizetype(keys.size()), to);
    qsizetype at = from;
    while (at < end) {
        // A statement binds at most a big page of keys.
        const qsizetype n = std::min<qsizetype>(end - at, kMaxPage);
        QVariantList binds;
        const QString sql = rowsByKeysSql(keys, at, n, &binds);
        GridRows q = read(sql, binds);
        if (!takeRowsByKeys(q, keys, at, n, rows, strict))
            return false;
        at += n;
    }
    return true;
}

std::optional<QStringList> GridModel::footerFigures() const
{
    bool wanted = false;
    for (const GridColumn *c : m_grid->columns())
        wanted |= c->footerKind() == FooterKind::Sum || c->footerKind() == FooterKind::Count;
    if (!wanted)
        return std::nullopt;
    return m_grid->sumFields();
}

QString GridModel::figuresPageSql(const QStringList &wanted, bool wholeFirst, QVariantList *binds) const
{
    // The count and the totals over the whole filtered result, beside each
    // row of the page.
    QStringList parts{QStringLiteral("count(*)")};
    for (const QString &f : std::as_const(wanted)) {
        const QString field = quoteSqlName(m_fields.at(fieldIndex(f)));
        // Over the stored result: one group of every row.
        parts << (wholeFirst ? db::exactTotalOfMany(database(), field) : QStringLiteral("jxc_total(%1)").arg(field));
    }
    if (!wholeFirst) {
        // Window aggregates: the page is cut from the result after they are taken.
        for (QString &p : parts)
            p += QStringLiteral(" over ()");
        const QString sql = wrappedSql(binds, true, parts) + QStringLiteral(" limit ?");
        *binds << kFirstPage;
        return sql;
    }
    // Read whole first, the result is a materialized part of its own: a
    // server's planner otherwise plans the select under the page's limit
    // for the page's few rows, choosing nested lookups that then run for
    // every row of the result the totals read. The page is the first rows
    // of that result as stored and the totals one aggregate over it, joined
    // to each of them: no window over the result, which would store every
    // row of it a second time before the first row of the page comes.
    const QString sql = QStringLiteral("with jxc_grid_whole as materialized (%1) select * from (select * from "
                                       "jxc_grid_whole limit ?) jxc_grid_page cross join (select %2 from "
                                       "jxc_grid_whole) jxc_grid_figures")
                            .arg(wrappedSql(binds, true), parts.join(QLatin1Char(',')));
    *binds << kFirstPage;
    return sql;
}

QString GridModel::figuresBesideStatement(QVariantList *binds) const
{
    const std::optional<QStringList> figures = footerFigures();
    return figures && !m_fields.isEmpty() ? figuresPageSql(knownSumFields(*figures), true, binds) : QString();
}

bool GridModel::fetchFirstPageWithFigures(const QStringList &sumFields, bool wholeFirst)
{
    const QStringList wanted = knownSumFields(sumFields);
    QVariantList binds;
    const QString sql = figuresPageSql(wanted, wholeFirst, &binds);
    QVector<int> at;
    for (int i = 0; i < wanted.size(); ++i)
        at << i;
    GridRows q = read(sql, binds);
    return takePageWithFigures(q, wanted, sumFields, at, int(wanted.size()));
}

bool GridModel::takePageWithFigures(GridRows &q, const QStringList &wanted, const QStringList &sumFields,
                                    const QVector<int> &at, int sums)
{
    bool more = q.next();
    const int nf = int(m_fields.size());
    if (q.columnCount() != nf + 1 + sums)
        return false;
    for (int i = 0; i < nf; ++i) {
        if (q.columnName(i) != m_fields.at(i))
            return false;
    }
    GridFigures figures;
    figures.sums = QVector<double>(wanted.size(), 0.0);
    if (more) {
        figures.count = q.integer(nf);
        for (int i = 0; i < wanted.size(); ++i)
            figures.sums[i] = q.number(nf + 1 + at.at(i));
    }
    m_rows.reserve(kFirstPage);
    for (; more; more = q.next())
        m_rows.append(rowOf(q, nf));
    q.finish();
    m_atEnd = m_rows.size() < kFirstPage;
    takeFigures(wanted, sumFields, figures);
    return true;
}

bool GridModel::fetchOwnFirstPage(const QStringList &sumFields)
{
    if (m_fields.isEmpty())
        return false;
    const QStringList wanted = knownSumFields(sumFields);
    // Each wanted sum's place among the statement's.
    QVector<int> at;
    for (const QString &f : wanted) {
        qsizetype i = 0;
        while (i < m_ownFirstPage.sums.size() && m_ownFirstPage.sums.at(i).compare(f, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == m_ownFirstPage.sums.size())
            return false;
        at << int(i);
    }
    QVariantList binds = m_ownFirstPage.binds;
    binds << kFirstPage;
    GridRows q = read(m_ownFirstPage.statement, binds);
    if (!takePageWithFigures(q, wanted, sumFields, at, int(m_ownFirstPage.sums.size())))
        return false;
    m_pagedOwn = true;
    return true;
}

bool GridModel::fetchFirstPageTallied(const QStringList &sumFields)
{
    const QStringList wanted = knownSumFields(sumFields);
    QStringList sumColumns;
    for (const QString &f : wanted)
        sumColumns << quoteSqlName(m_fields.at(fieldIndex(f)));
    // The sums from the rule's arguments where it gives every one wanted.
    const QStringList ruleArguments = tallyRuleArguments(wanted);
    const bool ruled = !ruleArguments.isEmpty();
    QVariantList binds;
    const QString sql = wrappedSql(&binds, true, {},
                                   GridTally::tallyCondition(ruled ? ruleArguments : sumColumns, tallyNamedFields()))
        + QStringLiteral(" limit ?");
    binds << kFirstPage;
    std::optional<db::RowTally> made;
    if (ruled)
        made.emplace(database(), int(m_tallyRule.sumFields.size()), m_tallyRule.rule);
    else
        made.emplace(database(), int(wanted.size()));
    db::RowTally &tally = *made;
    if (!tally.ready())
        return false;
    const int nf = int(m_fields.size());
    QVector<QVector<QVariant>> rows;
    try {
        if (!m_tally.seesEveryRow(database(), sql, binds))
            return false;
        GridRows q = read(sql, binds);
        bool more = q.next();
        if (!hasGridFields(q))
            return false;
        rows.reserve(kFirstPage);
        for (; more; more = q.next()) {
            rows.append(rowOf(q, nf));
        }
    } catch (const OperationCancelled &) {
        throw;
    } catch (const DbError &) {
        // An interrupt is the operator's cancel: the watch tells it. Else
        // the connection lost the function (opened anew at the same
        // address): the page is read the plain way.
        if (tally.interruptedElseForget())
            throw;
        return false;
    }
    m_rows = std::move(rows);
    m_atEnd = m_rows.size() < kFirstPage;
    GridFigures figures{tally.count(), tally.sums()};
    if (ruled) {
        // The rule's sums in the order of the wanted fields.
        const QVector<double> ruleSums = figures.sums;
        figures.sums.clear();
        for (const QString &f : wanted) {
            qsizetype at = 0;
            while (m_tallyRule.sumFields.at(at).compare(f, Qt::CaseInsensitive) != 0)
                ++at;
            figures.sums << ruleSums.at(at);
        }
    }
    takeFigures(wanted, sumFields, figures);
    return true;
}

QStringList GridModel::tallyRuleArguments(const QStringList &wanted) const
{
    if (!m_tallyRule.rule || m_tallyRule.argumentFields.isEmpty())
        return {};
    for (const QString &f : wanted)
        if (!m_tallyRule.sumFields.contains(f, Qt::CaseInsensitive))
            return {};
    QStringList arguments;
    for (const QString &f : m_tallyRule.argumentFields) {
        const int i = fieldIndex(f);
        if (i < 0)
            return {};
        arguments << quoteSqlName(m_fields.at(i));
    }
    return arguments;
}

QStringList GridModel::tallyNamedFields() const
{
    // Every field, so that the tally's call names a column of each table
    // the select joins; coalesce() reads them up to the first that is not
    // NULL, so a field of the row's key (set for the grid's keyed pages or
    // as its unique field: never NULL, on SQLite mostly a row id, read
    // without decoding the row) comes first. A month of the stock ledger's
    // detail read a text column of the ledger row for each of its rows.
    QStringList fields;
    for (const QString &f : {m_keyField, m_uniqueField}) {
        const int i = f.isEmpty() ? -1 : fieldIndex(f);
        if (i >= 0 && !fields.contains(quoteSqlName(m_fields.at(i))))
            fields << quoteSqlName(m_fields.at(i));
    }
    for (const QString &f : std::as_const(m_fields)) {
        const QString q = quoteSqlName(f);
        if (!fields.contains(q))
            fields << q;
    }
    return fields;
}

bool GridModel::keyedFirstPage() const
{
    return !m_keysSql.isEmpty() && !m_keyField.isEmpty() && m_filter.isEmpty() && m_sortField.isEmpty();
}

bool GridModel::fetchFirstPageByKeysSelect(const std::optional<QStringList> &figures, bool accelerated)
{
    const int keyField = fieldIndex(m_keyField);
    if (keyField < 0)
        return false;
    const QString keys = stripSemicolons(m_keysSql);
    const QString keysPage = QStringLiteral("select %1 from (%2) jxc_grid_src").arg(quoteSqlName(m_keyField), keys);
    const QString limit = keysOrderClause() + QStringLiteral(" limit ?");
    QString sql = keysPage + limit;
    QVariantList binds = m_binds;
    binds << kFirstPage;
    // SQLite: the figures tallied on the keys' pass, where its program
    // calls the tally once for each row it sorts. Only the key goes to the
    // sort: each summed figure is computed once, for the tally.
    QStringList wanted;
    std::optional<db::RowTally> tally;
    if (figures && accelerated && GridTally::canTally(database(), keys)) {
        if (m_keysFieldsOf != m_connection + QLatin1Char('\n') + keys) {
            GridRows q = read(QStringLiteral("select * from (%1) jxc_grid_src limit 0").arg(keys), m_binds);
            q.next();
            m_keysFields.clear();
            for (int i = 0; i < q.columnCount(); ++i)
                m_keysFields << q.columnName(i);
            m_keysFieldsOf = m_connection + QLatin1Char('\n') + keys;
        }
        QStringList lower;
        for (const QString &f : std::as_const(m_keysFields))
            lower << f.toLower();
        wanted = knownSumFields(*figures);
        QStringList sumColumns;
        bool named = true;
        for (const QString &f : std::as_const(wanted)) {
            named &= lower.contains(f);
            sumColumns << quoteSqlName(f);
        }
        // The keys' other fields name the tables the sums' do not.
        QStringList others;
        for (const QString &f : std::as_const(m_keysFields))
            if (!wanted.contains(f.toLower()))
                others << quoteSqlName(f);
        const QString tallied =
            keysPage + QStringLiteral(" where ") + GridTally::tallyCondition(sumColumns, others) + limit;
        if (named && m_tally.pageReadsWhole(database(), sql, binds)) {
            tally.emplace(database(), int(wanted.size()));
            if (tally->ready())
                sql = tallied;
            else
                tally.reset();
        }
    }
    QVector<QVariant> pageKeys;
    QVector<QVector<QVariant>> rows;
    try {
        // Where the tally may see rows that are no rows of the result, the
        // footers are read the plain way.
        if (tally && !m_tally.seesEveryRow(database(), sql, binds)) {
            tally.reset();
            sql = keysPage + limit;
        }
        {
            GridRows q = read(sql, binds);
            while (q.next())
                pageKeys << q.value(0);
        }
        if (!readPageRowsByKeys(pageKeys, &rows))
            return false;
    } catch (const OperationCancelled &) {
        throw;
    } catch (const DbError &) {
        // An interrupt is the operator's cancel: the watch tells it. Else
        // the page is read the plain way.
        if ((tally && tally->interruptedElseForget()) || (GridWatch::active() && GridWatch::active()->cancelled()))
            throw;
        return false;
    }
    m_rows = std::move(rows);
    m_atEnd = m_rows.size() < kFirstPage;
    m_pagedByKeys = true;
    if (tally)
        takeFigures(wanted, *figures, GridFigures{tally->count(), tally->sums()});
    return true;
}

bool GridModel::readPageRowsByKeys(const QVector<QVariant> &pageKeys, QVector<QVector<QVariant>> *rows) const
{
    const int keyField = fieldIndex(m_keyField);
    const int nf = int(m_fields.size());
    if (!pageKeys.isEmpty()) {
        // The page's rows by their keys, in the source's order: of the
        // rows of a key, as many as the page has, the first.
        QHash<QString, int> wantedOf;
        QStringList marks;
        QVariantList keyBinds;
        for (const QVariant &k : std::as_const(pageKeys)) {
            int &n = wantedOf[db::valueText(k)];
            if (n++ == 0) {
                marks << QStringLiteral("?");
                keyBinds << k;
            }
        }
        QVariantList rowBinds;
        const QString byKeys = wrappedSql(&rowBinds, true, {},
                                          QStringLiteral("%1 in (%2)").arg(quoteSqlName(m_fields.at(keyField)),
                                                                           marks.join(QLatin1Char(','))));
        rowBinds << keyBinds;
        GridRows q = read(byKeys, rowBinds);
        bool more = q.next();
        if (!hasGridFields(q))
            return false;
        rows->reserve(pageKeys.size());
        for (; more; more = q.next()) {
            int &n = wantedOf[db::valueText(q.value(keyField))];
            if (n <= 0)
                continue;
            --n;
            rows->append(rowOf(q, nf));
        }
    }
    // Rows changed between the two reads: the keys and the rows no longer
    // fit, and the page is read the plain way.
    if (rows->size() != pageKeys.size())
        return false;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        if (db::valueText(rows->at(i).at(keyField)) != db::valueText(pageKeys.at(i)))
            return false;
    }
    return true;
}

QString GridModel::keysOrderClause() const
{
    return m_keysOrder.isEmpty() ? QString() : QStringLiteral(" order by ") + m_keysOrder;
}

bool GridModel::fetchFirstPageAndFiguresByKeys(const QStringList &sumFields)
{
    if (fieldIndex(m_keyField) < 0 || m_keysOrder.isEmpty())
        return false;
    const QStringList wanted = knownSumFields(sumFields);
    // The keys' rows read once (materialized): the page's keys by a sort
    // the page's limit bounds, then one row of the count and the sums
    // (never null: count(*)), the page's keys' rows with none.
    const QString key = quoteSqlName(m_keyField);
    QStringList blanks{QStringLiteral("jxc_page.") + key};
    QStringList parts{QStringLiteral("null"), QStringLiteral("count(*)")};
    for (const QString &f : wanted)
        parts << QStringLiteral("jxc_total(%1)").arg(quoteSqlName(f));
    while (blanks.size() < parts.size())
        blanks << QStringLiteral("null");
    QString sql = QStringLiteral("with jxc_grid_keys as materialized (%1) select %2 from (select %3 from "
                                 "jxc_grid_keys%4 limit ?) jxc_page union all select %5 from jxc_grid_keys")
                      .arg(stripSemicolons(m_keysSql), blanks.join(QLatin1Char(',')), key, keysOrderClause(),
                           parts.join(QLatin1Char(',')));
    // The window's own statement: each wanted sum's place among its sums.
    QVector<int> sumAt;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        sumAt << int(i);
    if (!m_keyedFigures.statement.isEmpty()) {
        sumAt.clear();
        for (const QString &f : wanted) {
            qsizetype at = 0;
            while (at < m_keyedFigures.sums.size() && m_keyedFigures.sums.at(at).compare(f, Qt::CaseInsensitive) != 0)
                ++at;
            if (at == m_keyedFigures.sums.size())
                return false;
            sumAt << int(at);
        }
        sql = stripSemicolons(m_keyedFigures.statement);
    }
    QVariantList binds = m_binds;
    binds << kFirstPage;
    QVector<QVariant> pageKeys;
    QVector<QVector<QVariant>> rows;
    GridFigures figures;
    figures.sums = QVector<double>(wanted.size(), 0.0);
    bool counted = false;
    try {
        {
            GridRows q = read(sql, binds);
            while (q.next()) {
                if (q.value(1).isNull()) {
                    if (pageKeys.size() < kFirstPage)
                        pageKeys << q.value(0);
                    continue;
                }
                counted = true;
                figures.count = q.integer(1);
                for (int i = 0; i < wanted.size(); ++i)
                    figures.sums[i] = q.number(2 + sumAt.at(i));
            }
        }
        if (!counted || !readPageRowsByKeys(pageKeys, &rows))
            return false;
    } catch (const OperationCancelled &) {
        throw;
    } catch (const DbError &) {
        // An interrupt is the operator's cancel: the watch tells it. Else
        // the page is read the plain way.
        if (GridWatch::active() && GridWatch::active()->cancelled())
            throw;
        return false;
    }
    m_rows = std::move(rows);
    m_atEnd = m_rows.size() < kFirstPage;
    m_pagedByKeys = true;
    takeFigures(wanted, sumFields, figures);
    return true;
}

void GridModel::takeFigures(const QStringList &wanted, const QStringList &sumFields, const GridFigures &figures)
{
    QHash<QString, double> sums;
    for (int i = 0; i < wanted.size(); ++i)
        sums.insert(wanted.at(i), figures.sums.value(i));
    // Unknown fields sum to 0, so a misnamed footer cannot run statements forever.
    for (const QString &f : sumFields)
        if (!sums.contains(f.toLower()))
            sums.insert(f.toLower(), 0.0);
    m_count = figures.count;
    m_sums = sums;
    m_aggValid = true;
}

QString GridModel::knownFieldsKey() const
{
    return m_connection + QLatin1Char('\n') + database().databaseName() + QLatin1Char('\n') + m_sql;
}

bool GridModel::takeKnownFields()
{
    if (m_kind != Kind::Query)
        return false;
    const auto it = m_knownFields.constFind(knownFieldsKey());
    if (it == m_knownFields.cend())
        return false;
    m_fields = it->names;
    m_boolFields = it->bools;
    m_numberFields = it->numbers;
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fieldIndex.contains(m_fields.at(i).toLower()))
            m_fieldIndex.insert(m_fields.at(i).toLower(), i);
    return true;
}

void GridModel::takeFields(const GridRows &rows)
{
    m_fields.clear();
    m_fieldIndex.clear();
    const int n = rows.columnCount();
    m_boolFields = QVector<bool>(n, false);
    m_numberFields = QVector<bool>(n, false);
    for (int i = 0; i < n; ++i) {
        const QString name = rows.columnName(i);
        m_fields << name;
        m_boolFields[i] = rows.isBoolColumn(i);
        m_numberFields[i] = rows.isNumberColumn(i);
        if (!m_fieldIndex.contains(name.toLower()))
            m_fieldIndex.insert(name.toLower(), i);
    }
    if (m_kind == Kind::Query && n > 0) {
        // Bounded: a grid runs a handful of texts.
        constexpr qsizetype maxTexts = 32;
        if (m_knownFields.size() >= maxTexts)
            m_knownFields.clear();
        m_knownFields.insert(knownFieldsKey(), KnownFields{m_fields, m_boolFields, m_numberFields});
    }
}

GridRows GridModel::read(const QString &sql, const QVariantList &binds) const
{
    std::optional<db::BoundedSortScope> bounded;
    if (m_boundedSort)
        bounded.emplace(database(), m_wholeTableReads, m_genericPlans);
    return readGridRows(database(), sql, binds);
}

bool GridModel::readKeyedRows(const QString &sql, const QVariantList &binds, int numbers,
                              const std::function<void(qint64, const double *)> &row,
                              const std::function<bool(QString *, QVariantList *)> &then,
                              std::optional<GridRows> *rows) const
{
    std::optional<db::BoundedSortScope> bounded;
    if (m_boundedSort)
        bounded.emplace(database(), m_wholeTableReads, m_genericPlans);
    return readKeyedNumbersThenRows(database(), sql, binds, numbers, row, then, rows);
}

void GridModel::checkFilterFields() const
{
    for (const GridFilterItem &item : m_filter.items()) {
        if (fieldIndex(item.field) < 0)
            throw AppError(QStringLiteral("列表中没有过滤字段：%1").arg(item.field));
        // A number column is compared with a number only: typed text is
        // refused here, before any statement (a server refuses text for a
        // number, in its own words).
        double figure = 0;
        if (item.op == GridFilterItem::Op::Equals && isNumberField(fieldIndex(item.field))
            && (item.text.trimmed().isEmpty() || !readFigure(item.text, figure)))
            throw AppError(numberFilterRefusal(item.text));
    }
    if (!m_sortField.isEmpty() && fieldIndex(m_sortField) < 0)
        throw AppError(QStringLiteral("列表中没有排序字段：%1").arg(m_sortField));
}

QString GridModel::whereClause(QVariantList *binds) const
{
    if (m_filter.isEmpty())
        return QString();
    QStringList terms;
    for (const GridFilterItem &item : m_filter.items()) {
        const QString name = quoteSqlName(m_fields.at(fieldIndex(item.field)));
        if (item.op == GridFilterItem::Op::Equals) {
            terms << QStringLiteral("%1 = ?").arg(name);
            // A number column is compared with a number (checkFilterFields
            // refused any other text).
            if (isNumberField(fieldIndex(item.field))) {
                double figure = 0;
                readFigure(item.text, figure);
                binds->append(figure);
            } else {
                binds->append(item.text);
            }
            continue;
        }
        // "contains" looks at the value's text as the program shows it,
        // whatever its type and engine.
        const QString col = db::shownTextSql(database(), name);
        // "contains" with an empty text holds for every row (NULL included):
        // the whole OR list does.
        if (item.text.isEmpty())
            return QString();
        // No grid column is wider than a search key; SQLite refuses very
        // long LIKE patterns.
        const QString key = item.text.left(kSearchKeyLimit);
        bool latin = false;
        bool wildcard = false;
        for (const QChar c : key) {
            latin |= (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
            wildcard |= c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\');
        }
        if (!latin) {
            // Nothing to fold: a plain substring search, cheaper than LIKE.
            terms << QStringLiteral("instr(%1, ?) > 0").arg(col);
            binds->append(key);
        } else if (!wildcard) {
            // SQLite's LIKE folds A-Z only, which is the rule of "contains"
            // (a server reads it as ilike, in its "C" locale the same).
            terms << QStringLiteral("%1 LIKE ?").arg(col);
            binds->append(QLatin1Char('%') + key + QLatin1Char('%'));
        } else {
            QString pattern = key;
            pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
            pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
            terms << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(col);
            binds->append(QLatin1Char('%') + pattern + QLatin1Char('%'));
        }
    }
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" or "));
}

QString GridModel::wrappedSql(QVariantList *binds, bool withOrder, const QStringList &extraColumns,
                              const QString &condition) const
{
    *binds = m_binds;
    const QString ties = withOrder ? tieBreak() : QString();
    QString source = m_sql;
    if (!ties.isEmpty() && m_sortField.isEmpty() && closingOrderRemoved(m_sql).size() < m_sql.size())
        source += QLatin1Char('\n') + ties;  // after the select's own closing order, past any comment
    QString sql = QStringLiteral("select *%1 from (%2) jxc_grid_src")
                      .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns.join(QLatin1Char(',')),
                           source);
    const QString where = whereClause(binds);
    if (condition.isEmpty())
        sql += where;
    else if (where.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    else
        sql += QStringLiteral(" where (%1) and %2").arg(where.mid(QStringLiteral(" where ").size()), condition);
    if (withOrder && !m_sortField.isEmpty()) {
        sql += QStringLiteral(" order by %1%2")
                   .arg(quoteSqlName(m_fields.at(fieldIndex(m_sortField))),
                        m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" desc") : QString())
            + ties;
    }
    return sql;
}

QString GridModel::tieBreak() const
{
    // Under the operator's sort rows of one key come in the order of their
    // columns on every engine; a select's own order is tied only where the
    // pages need it.
    if (m_fields.isEmpty() || (m_sortField.isEmpty() && (!db::pagesNeedTieBreak(database()) || ownOrderTotal())))
        return QString();
    // No two rows share the sort's key.
    if (sortsByUniqueField())
        return QString();
    QStringList positions;
    for (int i = 1; i <= m_fields.size(); ++i)
        positions << QString::number(i);
    return QStringLiteral(", ") + positions.join(QStringLiteral(", "));
}

bool GridModel::ownOrderTotal() const
{
    if (m_uniqueKey.isEmpty())
        return false;
    // The order ends with every part of the key, in the key's order.
    const QStringList key = orderKeys(m_uniqueKey);
    const QStringList order = closingOrderKeys(m_sql);
    if (order.size() < key.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (order.at(order.size() - key.size() + i).compare(key.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QString GridModel::pageStatement() const
{
    QVariantList binds;
    return wrappedSql(&binds, true) + QStringLiteral(" limit ? offset ?");
}

QString GridModel::pagePlan() const
{
    const QString explain = db::planPrefix(database());
    if (explain.isEmpty())
        return QString();
    QVariantList binds;
    QString sql = explain + wrappedSql(&binds, true) + QStringLiteral(" limit ? offset ?");
    binds << kFirstPage << 0;
    // A first page cut from its keys: the keys' read.
    if (keyedFirstPage()) {
        sql = explain
            + QStringLiteral("select %1 from (%2) jxc_grid_src%3 limit ?")
                  .arg(quoteSqlName(m_keyField), stripSemicolons(m_keysSql), keysOrderClause());
        binds = m_binds;
        binds << kFirstPage;
    }
    QStringList plan;
    GridRows q = read(sql, binds);
    while (q.next())
        plan << q.text(0).trimmed();
    return plan.join(QLatin1Char('\n'));
}

QStringList GridModel::knownSumFields(const QStringList &sumFields) const
{
    QStringList known;
    for (const QString &f : sumFields) {
        if (fieldIndex(f) >= 0 && !known.contains(f.toLower()))
            known << f.toLower();
    }
    return known;
}

void GridModel::fetchPage(int count)
{
    if (m_kind != Kind::Query || m_atEnd || count <= 0)
        return;
    watched([this, count] { readPage(count); });
}

void GridModel::readPage(int count)
{
    if (m_byKeys) {
        QVector<QVector<QVariant>> rows;
        const qsizetype to = m_keysRead + std::min<qsizetype>(count, qsizetype(m_keys.size()) - m_keysRead);
        if (!readRowsByKeys(m_keys, m_keysRead, to, &rows, false))
            throw AppError(QStringLiteral("列表的字段已改变，请重新查询。"));
        m_keysRead = to;
        m_rows += rows;
        m_atEnd = m_keysRead == qsizetype(m_keys.size());
        return;
    }
    QVariantList binds;
    const QString sql = wrappedSql(&binds, true) + QStringLiteral(" limit ? offset ?");
    binds << count << qint64(m_rows.size());
    GridRows q = read(sql, binds);
    bool more = q.next();
    if (m_fields.isEmpty()) {
        takeFields(q);
    } else if (m_rows.isEmpty()) {
        bool same = q.columnCount() == m_fields.size();
        for (int i = 0; same && i < m_fields.size(); ++i)
            same = q.columnName(i) == m_fields.at(i);
        if (!same) {
            takeFields(q);
            checkFilterFields();
        }
    }
    const int nf = int(m_fields.size());
    int got = 0;
    if (count <= kMaxPage)
        m_rows.reserve(m_rows.size() + count);
    for (; more; more = q.next()) {
        m_rows.append(rowOf(q, nf));
        ++got;
    }
    if (got < count)
        m_atEnd = true;
}

bool GridModel::fetchUpTo(int row)
{
    if (row < 0)
        return false;
    if (row < m_rows.size())
        return true;
    if (m_atEnd)
        return false;
    const int first = int(m_rows.size());
    fetchPage(std::max(row + 1 - first, m_nextPage));
    m_nextPage = std::min(m_nextPage * 2, kMaxPage);
    if (m_rows.size() > first) {
        beginInsertRows(QModelIndex(), first, int(m_rows.size()) - 1);
        endInsertRows();
    }
    return row < m_rows.size();
}

void GridModel::fetchAll()
{
    if (m_kind != Kind::Query || m_atEnd)
        return;
    const int first = int(m_rows.size());
    fetchPage(std::numeric_limits<int>::max());
    if (m_rows.size() > first) {
        beginInsertRows(QModelIndex(), first, int(m_rows.size()) - 1);
        endInsertRows();
    }
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    // Not while a statement of a grid runs (its progress lets the view paint).
    return !parent.isValid() && m_kind == Kind::Query && !m_atEnd && !busy();
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        fetchUpTo(int(m_rows.size()));
    } catch (const std::exception &e) {
        // The rows stop here; they are no longer the whole result.
        m_atEnd = true;
        m_failed = true;
        // A cancel is the operator's own: nothing to tell.
        if (!dynamic_cast<const OperationCancelled *>(&e))
            reportLater(e);
    }
}

void GridModel::applyRowsFilterAndSort()
{
    m_rows.clear();
    QVector<int> fieldOf;
    QStringList needles;
    for (const GridFilterItem &item : m_filter.items()) {
        fieldOf << fieldIndex(item.field);
        needles << (item.op == GridFilterItem::Op::Contains ? foldLatinCase(item.text) : item.text);
    }
    for (const auto &row : std::as_const(m_allRows)) {
        bool pass = m_filter.isEmpty();
        for (int i = 0; !pass && i < fieldOf.size(); ++i) {
            const QVariant &v = row.at(fieldOf.at(i));
            const GridFilterItem &item = m_filter.items().at(i);
            if (item.op == GridFilterItem::Op::Contains) {
                pass = foldLatinCase(db::valueText(v)).contains(needles.at(i));
            } else if (isNumberValue(v)) {
                bool ok = false;
                const double d = item.text.trimmed().toDouble(&ok);
                pass = ok && d == v.toDouble();
            } else {
                pass = !v.isNull() && db::valueText(v) == item.text;
            }
        }
        if (pass)
            m_rows.append(row);
    }
    if (!m_sortField.isEmpty()) {
        const int f = fieldIndex(m_sortField);
        const bool desc = m_sortOrder == Qt::DescendingOrder;
        std::stable_sort(m_rows.begin(), m_rows.end(), [f, desc](const QVector<QVariant> &a, const QVector<QVariant> &b) {
            const int c = compareValues(a.at(f), b.at(f));
            return desc ? c > 0 : c < 0;
        });
    }
}

// --- fields and columns -------------------------------------------------------------------

int GridModel::fieldIndex(const QString &name) const { return m_fieldIndex.value(name.toLower(), -1); }

bool GridModel::isBoolField(int field) const { return field >= 0 && field < m_boolFields.size() && m_boolFields.at(field); }

bool GridModel::isNumberField(int field) const
{
    return field >= 0 && field < m_numberFields.size() && m_numberFields.at(field);
}

void GridModel::resolveColumns()
{
    m_columnField.clear();
    for (GridColumn *c : m_grid->columns())
        m_columnField << fieldIndex(c->field());
}

void GridModel::columnsChanged()
{
    resolveColumns();
    if (columnCount() > 0 && rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void GridModel::columnInserted(int index)
{
    beginInsertColumns(QModelIndex(), index, index);
    resolveColumns();
    endInsertColumns();
}

// --- values ------------------------------------------------------------------------------------

QVariant GridModel::rawValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows.at(row).at(field);
}

void GridModel::forEachRow(const std::function<void(const QVector<QVariant> &row)> &f) const
{
    forEachRow([&f](int, const QVector<QVariant> &values) { f(values); });
}

void GridModel::forEachRow(const std::function<void(int row, const QVector<QVariant> &values)> &f) const
{
    if (m_kind == Kind::None)
        return;
    // `f` may let events run (a progress dialog), which may fetch more rows
    // into the view or reload it: the pass works on the rows and the
    // statement as they are when it begins (the copy of the rows shares
    // them until the model changes its own).
    const QVector<QVector<QVariant>> atHand = m_rows;
    const int fetched = int(atHand.size());
    const bool rest = m_kind == Kind::Query && !allFetched();
    if (rest && m_byKeys) {
        // The rest by the keys not read yet, a big page at a time.
        const std::vector<qint64> keys = m_keys;
        qsizetype at = m_keysRead;
        for (int r = 0; r < fetched; ++r)
            f(r, atHand.at(r));
        int r = fetched;
        while (at < qsizetype(keys.size())) {
            const qsizetype to = std::min<qsizetype>(qsizetype(keys.size()), at + kMaxPage);
            QVector<QVector<QVariant>> rows;
            watched([&] {
                if (!readRowsByKeys(keys, at, to, &rows, false))
                    throw AppError(QStringLiteral("列表的字段已改变，请重新查询。"));
            });
            for (const QVector<QVariant> &row : std::as_const(rows))
                f(r++, row);
            at = to;
        }
        return;
    }
    QVariantList binds;
    QString sql;
    if (rest) {
        // The rest of the filtered select, from the row where the fetched
        // rows end, never held whole (forEachGridRow).
        sql = wrappedSql(&binds, true) + QStringLiteral(" limit -1 offset ?");
        binds << qint64(fetched);
    }
    const int nf = int(m_fields.size());
    for (int r = 0; r < fetched; ++r)
        f(r, atHand.at(r));
    if (!rest)
        return;
    int r = fetched;
    forEachGridRow(database(), sql, binds, nf, [&](const QVector<QVariant> &row) { f(r++, row); });
}

bool GridModel::aggregatesReady(const QStringList &sumFields) const
{
    if (!m_aggValid)
        return false;
    for (const QString &f : sumFields) {
        if (!m_sums.contains(f.toLower()))
            return false;
    }
    return true;
}

void GridModel::ensureAggregates(const QStringList &sumFields)
{
    if (aggregatesReady(sumFields))
        return;
    QStringList wanted = knownSumFields(sumFields);
    if (m_aggValid) {
        for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
            if (!wanted.contains(it.key()))
                wanted << it.key();
        }
    }
    if (m_kind == Kind::Query && !m_atEnd && !m_filter.isEmpty()) {
        // What a filter lets through is usually small: fetch it whole, so the
        // figures come from memory and further typing narrows it in memory.
        fetchUpTo(kNarrowCap - 1);
    }
    QHash<QString, double> sums;
    qint64 count = 0;
    if (m_kind == Kind::Query && !allFetched()) {
        QVariantList binds = m_binds;
        QStringList columns;
        for (const QString &f : std::as_const(wanted))
            columns << quoteSqlName(m_fields.at(fieldIndex(f)));
        // Count and sums do not depend on the order of the rows.
        const QString sql = figuresStatement(unorderedSql(m_sql), columns, whereClause(&binds));
        watched([&] {
            GridRows q = read(sql, binds);
            const GridFigures figures = readFigures(q, int(wanted.size()));
            count = figures.count;
            for (int i = 0; i < wanted.size(); ++i)
                sums.insert(wanted.at(i), figures.sums.at(i));
        });
    } else if (m_kind != Kind::None) {
        // Every row passing the filter is at hand.
        count = m_rows.size();
        for (const QString &f : std::as_const(wanted)) {
            const int fi = fieldIndex(f);
            // Added as the statements add (jxc_total): the figure does not
            // depend on the order the rows are shown in.
            db::ExactSum s;
            for (const auto &row : std::as_const(m_rows)) {
                const QVariant &v = row.at(fi);
                s.add(isNumberValue(v) ? v.toDouble() : db::valueText(v).toDouble());
            }
            sums.insert(f, s.value());
        }
    }
    // Unknown fields sum to 0, so a misnamed footer cannot run statements forever.
    for (const QString &f : sumFields)
        if (!sums.contains(f.toLower()))
            sums.insert(f.toLower(), 0.0);
    m_count = count;
    m_sums = sums;
    m_aggValid = true;
}

qint64 GridModel::totalCount()
{
    if (m_kind == Kind::None)
        return 0;
    if (allFetched())
        return m_rows.size();
    ensureAggregates({});
    return m_count;
}

double GridModel::sum(const QString &field)
{
    if (m_kind == Kind::None)
        return 0;
    ensureAggregates({field});
    return m_sums.value(field.toLower());
}

std::optional<qint64> GridModel::cachedCount() const
{
    if (m_kind == Kind::None)
        return 0;
    if (allFetched())
        return m_rows.size();
    if (!m_aggValid)
        return std::nullopt;
    return m_count;
}

std::optional<double> GridModel::cachedSum(const QString &field) const
{
    if (m_kind == Kind::None)
        return 0.0;
    if (!m_aggValid || !m_sums.contains(field.toLower()))
        return std::nullopt;
    return m_sums.value(field.toLower());
}

// --- item model --------------------------------------------------------------------------------

int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid->columnCount(); }

QString GridModel::displayText(int column, const QVariant &value) const
{
    if (value.isNull() || column < 0 || column >= m_grid->columnCount())
        return QString();
    const GridColumn *c = m_grid->columnAt(column);
    const int field = column < m_columnField.size() ? m_columnField.at(column) : -1;
    if (isBoolField(field) || value.metaType().id() == QMetaType::Bool)
        return QString();
    if (!c->displayFormat().isEmpty()) {
        bool ok = isNumberValue(value);
        double d = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return db::valueText(value);
        // Formatting a number is the dearest part of showing a cell, and a
        // grid shows the same figures again and again (measuring, painting,
        // the same search again): the texts are kept per column and pattern.
        // NaN is formatted each time (it is no key); zero and -0, equal as
        // keys, are kept apart (a pattern may show them differently). Many
        // cells of a list are zero (the side a row does not move).
        if (d != d)
            return formatFloat(c->displayFormat(), d);
        if (m_displayTexts.size() <= column)
            m_displayTexts.resize(column + 1);
        DisplayTexts &kept = m_displayTexts[column];
        if (kept.pattern != c->displayFormat()) {
            kept.pattern = c->displayFormat();
            kept.texts.clear();
            kept.zeros[0].reset();
            kept.zeros[1].reset();
        }
        if (d == 0) {
            std::optional<QString> &zero = kept.zeros[std::signbit(d) ? 1 : 0];
            if (!zero)
                zero = formatFloat(c->displayFormat(), d);
            return *zero;
        }
        if (const auto it = kept.texts.constFind(d); it != kept.texts.cend())
            return *it;
        constexpr qsizetype maxTexts = 4096;
        if (kept.texts.size() >= maxTexts)
            kept.texts.clear();
        const QString text = formatFloat(c->displayFormat(), d);
        kept.texts.insert(d, text);
        return text;
    }
    return db::valueText(value);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columnField.size())
        return QVariant();
    const int field = m_columnField.at(index.column());
    const QVariant value = field >= 0 ? m_rows.at(index.row()).at(field) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.column(), value);
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (isBoolField(field) || value.metaType().id() == QMetaType::Bool)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        const GridColumn *c = m_grid->columnAt(index.column());
        if (c->isCurrency() || isNumberValue(value))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole: {
        const QColor color = m_grid->textColor(index.row(), m_grid->columnAt(index.column())->field());
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_grid->columnAt(section)->caption();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace jxc

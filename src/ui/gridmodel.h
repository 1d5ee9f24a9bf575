// The item model behind a DataGrid. It reads its rows either from a select
// on a database connection or from rows the window hands over.
//
// A select is never loaded whole: the view fetches pages as it scrolls, each
// page a statement run to its end ("limit/offset" over the select, page sizes
// doubling), so no cursor stays open between events and a grid over 10^5 rows
// opens as fast as its select yields its first page. The view filter and the
// view sort are put around the select in SQL, and the count and the sums run
// as one aggregate statement over the same filtered select: they always
// cover every row, whatever has been fetched so far. Where the first page's
// statement computes every row anyway (a grouping select, or one sorted
// whole), the figures come from that same pass instead. A statement that
// runs past half a second shows progress with 取消 (core/progress.h).
#pragma once

#include "core/db/db.h"
#include "ui/gridfilter.h"
#include "ui/gridreader.h"
#include "ui/gridtally.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

namespace jxc {

class DataGrid;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(DataGrid *grid);

    // --- sources -----------------------------------------------------------
    // Runs the first page of `sql` (a select with '?' placeholders for `binds`)
    // with the current filter and sort. Throws DbError.
    void setQuery(QSqlDatabase database, const QString &sql, const QVariantList &binds);
    // The rows of the next sources are few (a short period found through a
    // date index): where it pays (db::figuresBesideFewRows), the first page
    // comes with the footers' figures in one statement, as it does for any
    // select that groups (groupsRows).
    void setFewRows(bool few) { m_fewRows = few; }
    bool fewRows() const { return m_fewRows; }
    // A key no two rows of the select share (a row's id, or several keys
    // that together are unique, "l.id, g.id"), as the select's closing order
    // writes it: an order that ends with it is total, and its pages fit
    // together without a tie-break. Given before setQuery.
    void setUniqueKey(const QString &orderKey) { m_uniqueKey = orderKey.simplified(); }
    // A field of the select no two rows share (a row's id). Under the grid's
    // sort on it the pages need no tie-break, and a few rows' first page
    // (setFewRows) is cut from narrow rows: the field and the summed ones
    // are read through every row, tallying the footers' figures, and only
    // the page's own rows are then read whole, by that field.
    void setUniqueField(const QString &field) { m_uniqueField = field.trimmed(); }
    // The select's order is taken over the joined rows of many rows: on a
    // server its pages are cut by a bounded sort (db::BoundedSortScope).
    void setBoundedSort(bool on) { m_boundedSort = on; }
    // With the bounded sort: the next sources read most of a large table
    // in each statement (a ledger's all time), which may then take more of
    // a server's parallel workers (db::BoundedSortScope's `wholeTable`).
    void setWholeTableReads(bool on) { m_wholeTableReads = on; }
    // With the bounded sort: the next sources' statements have the same
    // best plan for any values (a short period's rows found through a date
    // index), which a server then plans once for all searches
    // (db::BoundedSortScope's `genericPlans`).
    void setGenericPlans(bool on) { m_genericPlans = on; }
    // The first page of the next sources is cut from narrow rows and only
    // its own rows are read whole: `keysSql` (a select taking the source's
    // binds) yields one row for each row of the source, in the source's
    // order, its field `keyField` holding what the source's field of that
    // name holds (rows of one key stand together, in the source's order),
    // and the source's summed fields by their names. The page's keys come
    // from it (with the footers' figures tallied on that pass where SQLite
    // can), then the page's rows from the source by `keyField`: the wide
    // columns are computed for those rows only. Used while no view filter
    // or sort applies; '' for none.
    // `keysOrder` (an order over the fields of `keysSql`, which then has
    // no order of its own): where the footers' figures are not tallied on
    // the keys' pass (a server), the keys are read once for the page's
    // keys and the figures both, in one statement (the page's keys by a
    // sort the page's limit bounds, the figures summed from the same
    // rows), instead of a page and an aggregate each reading the source.
    // `firstPage` (with `keysOrder`): the page's keys and those figures
    // from a statement of the window's own, in place of the one made here
    // over the keys' select, then on either engine: it takes the source's
    // binds and then the page's size, and yields the page's keys in order
    // (each row the key, then NULLs; at least the page's first keys, any
    // after them not taken), then one row of NULL, the count and the sums
    // of its `sums`, in that order, each what the source's rows' exact sum
    // gives. Where a summed footer is not among them, or it fails, the
    // page is read as without it.
    struct KeyedFigures {
        QString statement;
        QStringList sums;
    };
    void setKeyedPages(const QString &keysSql, const QString &keyField, const QString &keysOrder = QString(),
                       const KeyedFigures &firstPage = {})
    {
        m_keysSql = keysSql;
        m_keyField = keyField;
        m_keysOrder = keysOrder;
        m_keyedFigures = firstPage;
    }
    // The first page and the footers' figures of the next sources from a
    // statement of the window's own, read while no view filter or sort
    // applies (the select's own order; under the operator's filter or sort
    // the select itself is read): `statement` takes `binds` and then the
    // page's size, and yields the select's first rows of that size in the
    // select's order, the select's fields (by name, in order), each
    // followed by the count of the select's rows and the exact sums
    // (jxc_total's) of its fields `sums` over all of them, in that order;
    // no row where the select has none. A window can so cut the page from
    // narrow rows and compute its wide columns for the page's rows only.
    // Where a summed footer is not among `sums`, or the fields are not the
    // select's, the page is read as without it. Empty statement: none.
    struct OwnFirstPage {
        QString statement;
        QVariantList binds;
        QStringList sums;
    };
    void setOwnFirstPage(OwnFirstPage page) { m_ownFirstPage = std::move(page); }
    // The last load's first page and figures came from that statement.
    bool firstPageOwn() const { return m_pagedOwn; }
    // The last load's first page came through its keys (setKeyedPages).
    bool firstPageByKeys() const { return m_pagedByKeys; }
    // The footers' figures of the whole source (every row, no view filter)
    // as the window knows them without reading the rows: the count and the
    // sums by field name (lower case), each what the rows' own exact sum
    // gives. Asked at each load while no view filter applies; where it
    // gives nothing, or lacks a summed field, the figures come from the
    // rows as before. The first page is then read alone. Empty: none.
    using KnownFigures = std::optional<std::pair<qint64, QHash<QString, double>>>;
    void setFiguresSource(std::function<KnownFigures()> source) { m_figuresSource = std::move(source); }
    // The footers' sums of the fields `sumFields` tallied from other fields
    // of the select (SQLite's tallied first page): the tally's call passes
    // `argumentFields` and `rule` gives each row's values of `sumFields`, in
    // that order, from them, so that a select whose summed fields are
    // expressions over a few columns does not compute those expressions for
    // every row. The values must be the summed fields' own. Used where every
    // summed footer is one of `sumFields` and every argument a field.
    struct TallyRule {
        QStringList argumentFields;
        QStringList sumFields;
        db::TallyRule rule;
    };
    void setTallyRule(TallyRule rule) { m_tallyRule = std::move(rule); }
    // The last load's footers came from the figures' source.
    bool figuresFromSource() const { return m_figuresFromSource; }
    // The statement of the next page as the grid runs it (its text), for a
    // look at how the engine reads it.
    QString pageStatement() const;
    // The statement that reads the first page with the footers' figures
    // beside each row, from the result read whole once (as a server reads a
    // grouping's or a few rows' first page), with its binds; '' without
    // figures in the footers or before the fields are known.
    QString figuresBesideStatement(QVariantList *binds) const;
    // A server's plan (EXPLAIN, one line a node) of the first page's
    // statement (its keys' read where setKeyedPages applies), read as the
    // grid reads its pages; empty on SQLite.
    QString pagePlan() const;
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    void clearSource();
    // Runs the source again with the current filter and sort.
    void reload();
    bool hasSource() const { return m_kind != Kind::None; }
    bool isQuery() const { return m_kind == Kind::Query; }
    // A statement of the grid, or of any grid, is running (its progress
    // lets events in): the connection is that statement's until it ends.
    bool busy() const { return m_running > 0 || GridWatch::active(); }
    QString sql() const { return m_sql; }

    void setFilter(const GridFilter &filter);  // reloads
    GridFilter filter() const { return m_filter; }
    // Orders the rows by `field` ('' for the source's own order); reloads.
    void setSort(const QString &field, Qt::SortOrder order);

    // --- fields of the source ---------------------------------------------------
    QStringList fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when absent
    bool isBoolField(int field) const;
    bool isNumberField(int field) const;
    // The source field of each grid column (after columns change).
    void columnsChanged();
    void columnInserted(int index);

    // --- rows -------------------------------------------------------------------
    int fetchedCount() const { return int(m_rows.size()); }
    bool atEnd() const { return m_atEnd; }
    // Every row of the source under the filter is at hand (none failed to come).
    bool allFetched() const { return m_atEnd && !m_failed; }
    // Fetches up to and including `row`; false when the rows end before it.
    bool fetchUpTo(int row);
    // Fetches every row into the view: memory grows with the result, so
    // what acts on every row streams them with forEachRow() instead.
    void fetchAll();
    QVariant rawValue(int row, int field) const;
    // Calls `f` with every row passing the filter, in order (fetched or not),
    // and its row number: the fetched rows from memory, the rest read by one
    // pass of the page statement from where the fetched rows end, neither
    // kept nor shown (the rows fetchAll() would have added, without holding
    // them). `f` may throw (a cancel) to stop.
    void forEachRow(const std::function<void(int row, const QVector<QVariant> &values)> &f) const;
    void forEachRow(const std::function<void(const QVector<QVariant> &row)> &f) const;

    // Count of every row passing the filter; and the sums of `fields`.
    // Computed once per load and kept (computes now when missing).
    qint64 totalCount();
    double sum(const QString &field);
    void ensureAggregates(const QStringList &sumFields);
    bool aggregatesReady(const QStringList &sumFields) const;
    // The kept figures only (no statement): nullopt when not computed yet.
    std::optional<qint64> cachedCount() const;
    std::optional<double> cachedSum(const QString &field) const;

    // --- QAbstractTableModel -----------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // `sql` without its closing outer "order by" clause (kept when a limit
    // follows it): what count and sums run over.
    static QString unorderedSql(const QString &sql);

    // The text a column shows for a value (display format, bool, NULL).
    QString displayText(int column, const QVariant &value) const;

    // The first page is about what a maximized window shows; the view asks
    // for the next (twice as large) when it is scrolled to the end or does
    // not fill the view.
    static constexpr int kFirstPage = 64;
    static constexpr int kMaxPage = 16384;
    // A filtered select of at most this many rows is fetched whole when its
    // figures are computed.
    static constexpr int kNarrowCap = 10000;

Q_SIGNALS:
    void reloaded();

private:
    enum class Kind { None, Query, Rows };

    QSqlDatabase database() const;
    void load();  // first page of the source with filter and sort
    // load()'s pages of a select once its fields are known.
    void loadPages(const std::optional<QStringList> &figures, bool onePass, bool fewBeside, bool tally);
    // A few rows (setFewRows) whose figures are not read beside the page:
    // the page statement read on to its end, the first page kept and the
    // count and sums of `sumFields` tallied on the way; false (nothing
    // read) when its fields are not the ones the grid knows.
    bool fetchFirstPageReadThrough(const QStringList &sumFields);
    // Keeps the count and the exact sums of `wanted` tallied on a pass over
    // the rows (takeFigures); with every row at hand, the rows' own.
    void takeTalliedFigures(const QStringList &wanted, const QStringList &sumFields, qint64 count,
                            const std::vector<db::ExactSum> &sums);
    // A read of rows whole yields the grid's fields, in the grid's order.
    bool hasGridFields(const GridRows &q) const;
    // The grid sorts by the unique field (setUniqueField).
    bool sortsByUniqueField() const;
    // A few rows sorted by the unique field: every page is read by its keys.
    bool readsByKeys() const;
    // The narrow rows (the unique field and `sumFields`) read through
    // without an order, the count and the sums tallied on the way and every
    // key kept in the grid's order; then the first page's rows read whole
    // by their keys. False (nothing kept) where the keys are no whole
    // numbers or the rows read by key are not the page's (rows changed
    // between the two statements).
    bool fetchFirstPageByKeys(const QStringList &sumFields);
    // The rows of keys[from, to) (in the grid's order) appended to `rows`;
    // false where the fields are not the grid's, or (`strict`) a key's row
    // is missing.
    bool readRowsByKeys(const std::vector<qint64> &keys, qsizetype from, qsizetype to, QVector<QVector<QVariant>> *rows,
                        bool strict) const;
    // Puts the keys in `order` (cheaply where they lie close together).
    static void sortKeys(std::vector<qint64> &keys, Qt::SortOrder order);
    // The statement of the rows of keys[at, at + n) in the grid's order,
    // its binds into `binds`. Reads members only (made aside on a server).
    QString rowsByKeysSql(const std::vector<qint64> &keys, qsizetype at, qsizetype n, QVariantList *binds) const;
    // The rows of that statement read from `q`, appended to `rows`; false
    // as readRowsByKeys.
    bool takeRowsByKeys(GridRows &q, const std::vector<qint64> &keys, qsizetype at, qsizetype n,
                        QVector<QVector<QVariant>> *rows, bool strict) const;
    void fetchPage(int count);
    void readPage(int count);  // fetchPage's statement, unwatched
    // The first page with the count and the sums of `sumFields` (lower case,
    // known fields) from one statement; false (nothing read) when the fields
    // it was built for are not the select's.
    // `wholeFirst`: the result is read whole before the page is cut from it
    // (see the statement).
    bool fetchFirstPageWithFigures(const QStringList &sumFields, bool wholeFirst = false);
    // The first page with the count and the sums of `sumFields` from the
    // window's own statement (setOwnFirstPage); false (nothing kept) where
    // it does not give every one, or its fields are not the select's.
    bool fetchOwnFirstPage(const QStringList &sumFields);
    // Takes the page and the figures from `q` (not yet stepped): the select's
    // fields, then the count, then `sums` sums, of which the wanted sum i is
    // the at[i]-th. False (nothing kept) where its columns are not so.
    bool takePageWithFigures(GridRows &q, const QStringList &wanted, const QStringList &sumFields,
                             const QVector<int> &at, int sums);
    // The first page's statement with the count and the sums of `wanted`
    // beside each row (fetchFirstPageWithFigures), its binds into `binds`.
    QString figuresPageSql(const QStringList &wanted, bool wholeFirst, QVariantList *binds) const;
    // The first page of a select its page statement sorts whole, with the
    // count and the sums of `sumFields` tallied from the rows that statement
    // computes on its way (one pass instead of a page and an aggregate);
    // false (nothing read) when it cannot.
    bool fetchFirstPageTallied(const QStringList &sumFields);
    // The first page through its keys (setKeyedPages), with the figures of
    // `figures` tallied on the keys' pass where `accelerated` allows; false
    // (nothing kept) when the keys or the rows read by them do not fit.
    bool fetchFirstPageByKeysSelect(const std::optional<QStringList> &figures, bool accelerated);
    // The first page's keys and the figures of `sumFields` from one
    // statement over the keys' select read once (setKeyedPages with an
    // order), or from the window's own statement where it gives one, then
    // the page's rows by their keys; false (nothing kept) as
    // fetchFirstPageByKeysSelect.
    bool fetchFirstPageAndFiguresByKeys(const QStringList &sumFields);
    // The rows of the source whose keys are `pageKeys` (in the source's
    // order; of the rows of a key, as many as `pageKeys` holds it, the
    // first); false where the fields are not the grid's or the rows do not
    // fit the keys (rows changed between the two reads).
    bool readPageRowsByKeys(const QVector<QVariant> &pageKeys, QVector<QVector<QVariant>> *rows) const;
    // " order by <keysOrder>" of setKeyedPages, '' without one.
    QString keysOrderClause() const;
    // The keys' select applies to the source as it is now (no view filter
    // or sort) and names the key field the source has.
    // The fields the tally's call names (GridTally::tallyCondition), the
    // row's key first where the grid knows it.
    QStringList tallyNamedFields() const;
    // The tally rule's arguments (quoted fields) where it gives every one of
    // `wanted` (setTallyRule); empty where it does not apply.
    QStringList tallyRuleArguments(const QStringList &wanted) const;
    bool keyedFirstPage() const;
    // Keeps `figures` of the fields `wanted` (known, lower case); the rest
    // of `sumFields` sum to 0.
    void takeFigures(const QStringList &wanted, const QStringList &sumFields, const GridFigures &figures);
    // Keeps the figures of the source (setFiguresSource) where they name
    // every summed field the select has.
    void takeKnownFigures(const KnownFigures &known);
    // Sum fields of the grid's footers when they show figures; nullopt when none do.
    std::optional<QStringList> footerFigures() const;
    // The select under the filter (and the sort); `extraColumns` stand
    // after the select's own fields.
    // `condition` is ANDed after the filter.
    QString wrappedSql(QVariantList *binds, bool withOrder, const QStringList &extraColumns = {},
                       const QString &condition = {}) const;
    // A server gives rows of equal sort keys in an order of the moment (a
    // page's limit changes how it sorts), where SQLite keeps the order it
    // reads them in: on a server the view's sort and the select's own
    // closing order end with every field (by position), ", 1, 2, ..., n",
    // so that the pages of one order fit together. Empty on SQLite.
    QString tieBreak() const;
    // The select's own closing order ends with the unique key (setUniqueKey).
    bool ownOrderTotal() const;
    // The fields of `sumFields` the select has, in lower case, each once.
    QStringList knownSumFields(const QStringList &sumFields) const;
    QString whereClause(QVariantList *binds) const;
    void takeFields(const GridRows &rows);
    // The fields the select's text had when last read (a search run again
    // runs the same text with new binds): true when known and taken.
    bool takeKnownFields();
    // A statement of the grid (see readGridRows).
    GridRows read(const QString &sql, const QVariantList &binds) const;
    // Narrow rows of the grid, a whole-number key and `numbers` numbers
    // each, handed to `row` unkept, then the rows of the statement `then`
    // makes into `rows` (see readKeyedNumbersThenRows).
    bool readKeyedRows(const QString &sql, const QVariantList &binds, int numbers,
                       const std::function<void(qint64, const double *)> &row,
                       const std::function<bool(QString *, QVariantList *)> &then, std::optional<GridRows> *rows) const;
    // Runs `run` (which reads statements of the grid) under a watch: past
    // half a second it shows progress with 取消; a cancel throws
    // OperationCancelled.
    template <typename F>
    void watched(F &&run) const;
    void resolveColumns();
    void applyRowsFilterAndSort();
    void checkFilterFields() const;
    bool canNarrowTo(const GridFilter &filter) const;

    DataGrid *m_grid;
    Kind m_kind = Kind::None;
    QString m_connection;  // name of the connection the select runs on
    QString m_sql;
    QVariantList m_binds;
    QStringList m_fields;
    QVector<bool> m_boolFields;
    QVector<bool> m_numberFields;  // fields whose values are numbers
    QHash<QString, int> m_fieldIndex;  // lower-case name -> field
    // The fields of the selects this grid ran, by connection, file and
    // text: a window searching again needs no look at the fields first.
    struct KnownFields {
        QStringList names;
        QVector<bool> bools;
        QVector<bool> numbers;
    };
    QHash<QString, KnownFields> m_knownFields;
    QString knownFieldsKey() const;

    GridFilter m_filter;
    QString m_sortField;
    QString m_uniqueKey;
    QString m_uniqueField;
    bool m_boundedSort = false;
    bool m_wholeTableReads = false;
    bool m_genericPlans = false;
    QString m_keysSql;  // setKeyedPages
    QString m_keyField;
    QString m_keysOrder;
    KeyedFigures m_keyedFigures;
    QStringList m_keysFields;  // the fields of m_keysSql, read once for its text
    QString m_keysFieldsOf;
    bool m_pagedByKeys = false;
    OwnFirstPage m_ownFirstPage;  // setOwnFirstPage
    bool m_pagedOwn = false;
    std::function<KnownFigures()> m_figuresSource;  // setFiguresSource
    TallyRule m_tallyRule;  // setTallyRule
    bool m_figuresFromSource = false;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    // Query: the fetched rows. Rows: every row handed over, and the order of
    // those passing the filter.
    QVector<QVector<QVariant>> m_rows;
    QVector<QVector<QVariant>> m_allRows;
    bool m_atEnd = true;
    bool m_failed = false;  // the last statement failed: the rows at hand are not the result
    bool m_fewRows = false;  // setFewRows
    int m_nextPage = kFirstPage;
    // readsByKeys: every key of the rows in the grid's order, and how many
    // of them the fetched rows took.
    bool m_byKeys = false;
    std::vector<qint64> m_keys;
    qsizetype m_keysRead = 0;

    QVector<int> m_columnField;  // grid column -> source field (-1: none)
    GridTally m_tally;  // what the SQLite accelerations learned per statement

    mutable int m_running = 0;  // statements under watch now
    // Display texts of formatted numbers, per grid column (see displayText).
    struct DisplayTexts {
        QString pattern;
        QHash<double, QString> texts;
        std::optional<QString> zeros[2];  // of 0 and of -0, once made
    };
    mutable QVector<DisplayTexts> m_displayTexts;
    bool m_aggValid = false;
    qint64 m_count = 0;
    QHash<QString, double> m_sums;  // lower-case field -> sum
};

// True for a value of a number type (integers, floating point); a number
// held as text is no number here.
bool isNumberValue(const QVariant &v);

} // namespace jxc

// A result's count and sums taken on the pass SQLite makes over it anyway,
// and what SQLite's own plan and program tell about that pass.
//
// A select sorted whole before its first row comes computes every row of
// its result first; a function of the program in its condition (the tally,
// kTallyFunction) is then called once per row of the result, so the count
// and the sums come with the first rows instead of from a second statement.
// Whether that holds is read from the statement's plan (computesWholeResult)
// and its program (tallyCallsOncePerRow). These read SQLite's texts and
// bytecode: they apply only on the
// SQLite versions they were tried on (accelerationsApply), elsewhere the
// caller reads its figures with a plain aggregate statement.
#pragma once

#include "core/db/exactsum.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>

namespace jxc {

// The SQLite versions the accelerations were tried on (the plan texts and
// the bytecode they read are a version's own).
bool sqliteAccelerationsTried(int sqliteVersionNumber);
// The accelerations may run on `database` (a SQLite file of a version they
// were tried on).
bool accelerationsApply(const QSqlDatabase &database);

namespace db {

// The SQL function a tallying statement calls for each row it passes:
// kTallyFunction(<numbers to sum>..., <anything else>); it answers 1.
inline const QString kTallyFunction = QStringLiteral("jxc_grid_tally");

// The statement `sql` computes every row of its result before its first row
// comes: SQLite's plan has a temporary b-tree for ORDER BY, GROUP BY or
// DISTINCT that serves the result itself (not a subquery run per row or for
// a value). `source` is the name of the subquery the result is selected
// from, whose steps are part of the result.
bool computesWholeResult(const QSqlDatabase &database, const QString &sql, const QVariantList &binds,
                         const QString &source);

// SQLite's program of the tallying statement `sql` calls kTallyFunction at
// one place, once for each row that passed every other condition and join,
// right before the row goes to the sort, and for no other row.
bool tallyCallsOncePerRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds);

// The arguments of one row's call to kTallyFunction, as a tally rule reads them.
class TallyArgs {
public:
    TallyArgs(int argc, void **argv) : m_argc(argc), m_argv(argv) {}
    int size() const { return m_argc; }
    // The argument as jxc_total() adds it: a number, text as SQLite reads
    // it as a number; nothing where it is NULL.
    std::optional<double> number(int i) const;
    // The argument's text (UTF-8; empty where NULL).
    QByteArrayView text(int i) const;

private:
    int m_argc;
    void **m_argv;
};

// What a row adds to a tally's sums, read from its call's arguments: each
// sum takes the value the rule gives it (jxc_total()'s way: ExactSum::add),
// none where the row adds nothing to it.
using TallyRule = std::function<void(const TallyArgs &args, ExactSum *sums)>;

// Counts and sums the rows the statements of `database` pass to
// kTallyFunction while it lives (the function added to the connection
// first); its first `sums` arguments are added as jxc_total() adds them
// (exactsum.h), so the figures are those of the plain statement whatever
// order the rows pass in. A tally begun while another lives (a statement run by the events a
// progress lets in) counts its own rows until it ends.
class RowTally {
public:
    RowTally(const QSqlDatabase &database, int sums);
    // The sums as `rule` gives them from each row's arguments (instead of
    // its first `sums` arguments themselves).
    RowTally(const QSqlDatabase &database, int sums, TallyRule rule);
    ~RowTally();
    RowTally(const RowTally &) = delete;
    RowTally &operator=(const RowTally &) = delete;
    // The function is on the connection: the tallying statement may run.
    bool ready() const { return m_ready; }
    // The statement failed: true when it was interrupted (the operator's
    // cancel); otherwise the connection is taken to have lost the function
    // (it is added again next time) and the caller reads the plain way.
    bool interruptedElseForget() const;
    qint64 count() const { return m_count; }
    QVector<double> sums() const;

private:
    friend struct RowTallyAccess;
    void *m_handle = nullptr;
    bool m_ready = false;
    qint64 m_count = 0;
    QVector<ExactSum> m_sums;
    TallyRule m_rule;
    RowTally *m_outer = nullptr;
};

} // namespace db

} // namespace jxc

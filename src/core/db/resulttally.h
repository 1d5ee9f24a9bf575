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

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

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

// Counts and sums the rows the statements of `database` pass to
// kTallyFunction while it lives (the function added to the connection
// first); its first `sums` arguments are added as jxc_total() adds them
// (exactsum.h), so the figures are those of the plain statement whatever
// order the rows pass in. A tally begun while another lives (a statement run by the events a
// progress lets in) counts its own rows until it ends.
class RowTally {
public:
    RowTally(const QSqlDatabase &database, int sums);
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
    RowTally *m_outer = nullptr;
};

} // namespace db

} // namespace jxc

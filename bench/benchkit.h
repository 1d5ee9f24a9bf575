// Helpers shared by the import benchmarks: a fresh account set to write
// into, and prepared statements for the floors.
#pragma once

#include "core/context.h"
#include "core/db.h"
#include "core/params.h"
#include "core/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace benchkit {

using namespace jxc;

inline void openAccountSet(const QString &folder)
{
    db::closeDatabase();
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString file = folder + QStringLiteral("/data/jxc.db");
    QFile::remove(file);
    schema::createAccountSetDatabase(file);
    db::setProgramFolder(folder);
    db::connectDatabasePath(file);
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    loadParameters();
}

inline QSqlQuery prepare(const QString &sql)
{
    QSqlQuery q(db::conn());
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

inline void exec(QSqlQuery &q, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
}

inline double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The middle of a set of timings (the upper middle of an even count), 0 for
// none; a vector or a list.
template <typename Runs>
double median(Runs runs)
{
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

} // namespace benchkit

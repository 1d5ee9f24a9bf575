// The dated schema upgrade: brings an account-set database made by an older
// version of the program up to the current schema. The schema version is the
// date text in cs_employdate of jxc_xtcs.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace jxc::schema {

// The version of the current schema: the date of the last upgrade step.
inline constexpr const char *kSchemaVersion = "2026-12-19";

// Runs every step whose date is later than the stored version (read once,
// compared as text). Each step runs in its own transaction and stores its
// date only together with its own changes, so a step that fails leaves
// neither its changes nor its date behind and runs again at the next call.
// Errors are thrown (DbError) after the failed step was rolled back; the
// steps before it keep their effect. Then, whatever the version, every
// designed index that the set lacks is made (one transaction); a unique
// one over rows that repeat throws RepeatedRowsError (schema.h).
void upgradeSchema(QSqlDatabase db);

// Test hook: makes the step of that date fail after its statements and
// before its commit. An empty text switches the hook off.
void setFailingStepForTest(const QString &version);

// --- the master database --------------------------------------------------
// The master database (data/codeinfo.db) has tables of the program's own
// beside jxc_xtzt; each comes with a dated step that runs when its table is
// missing, or a column of it (the master database carries no version of
// its own):
//   2026-12-13  jxc_ztcheck: the state of each account-set file as the
//               program last closed it after a passing check.
//   2026-12-15  jxc_ztcheck.zc_ctime, zc_opens, zc_fullcheck: the change
//               time, the openings since the last whole check and its time.
void upgradeMasterDatabase(QSqlDatabase masterDb);

} // namespace jxc::schema

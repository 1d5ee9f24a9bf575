// The catalog of a server account set compared with what the program's
// schema code makes, before anything of the set is read or run: a set on a
// server is trusted only in what this check finds, as a set file is trusted
// only in the bytes its check reads. The design (tables, columns, indexes,
// functions) is the sets room's; this room reads the server's catalog.
//
// Also the two server roles of a firm: the owner of the set databases (makes,
// upgrades, restores and drops them and owns every object in them) and the
// desks' role (reads and writes rows only), and the drop of a set database.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc::db {

// A function of the program on a server: its name and arguments as the
// server prints them ("round(double precision, integer)"), its language and
// its body (an aggregate: "aggregate <transition function>|<initial value>").
struct ServerFunctionDesign {
    QString identity;
    QString language;
    QString body;
    // Bodies earlier versions of the program gave the function (the same
    // language): a set holding one is not refused, the function is one the
    // upgrade makes again (listed as missing).
    QStringList formerBodies;
};

// What the schema code makes in a set database (names in lower case).
struct ServerCatalogDesign {
    // table -> column -> type as the server prints it (format_type)
    QHash<QString, QHash<QString, QString>> columns;
    // the designed indexes' names (the primary keys' are <table>_pkey)
    QSet<QString> indexes;
    QList<ServerFunctionDesign> functions;
    // trigger name -> its shape (keptsums.h: serverTriggerShape)
    QHash<QString, QString> triggers;
    // table -> the fill factor of its design (tablestorage.h),
    // for the tables whose design fills their pages less than whole
    QHash<QString, int> fillFactors;
};

// What the catalog holds beyond the design.
struct ServerCatalogFindings {
    QStringList triggersAndViews;  // "trigger t", "rule r", "view v", "event trigger e"
    QStringList foreign;           // functions, tables, columns, indexes, schemas, policies... not the program's
    QStringList missing;           // designed functions, tables, columns or fill factors the set lacks (an upgrade makes them)
    QStringList missingTriggers;   // designed triggers a set with every designed table lacks
    bool clean() const { return triggersAndViews.isEmpty() && foreign.isEmpty() && missingTriggers.isEmpty(); }
};

// Reads the catalog of the database `database` is connected to (system
// schemas and the sessions' temporary schemas aside) and compares it with
// `design`: triggers, rules, views, event triggers, policies, extensions
// other than plpgsql and citext, schemas other than public, functions,
// operators and types that are not the program's, a program function with
// another body, language or owner than the database's, security-definer or
// preset functions, tables, sequences and indexes the design lacks, extra
// columns, columns of another type, defaults, generated columns and
// constraints; a trigger is accepted only under a designed name, of its
// designed shape, enabled, without arguments or condition, running a
// program function. Only catalog reads: nothing of the set's own runs.
ServerCatalogFindings inspectServerCatalog(QSqlDatabase database, const ServerCatalogDesign &design);

// --- the two roles -----------------------------------------------------------------

// The role that owns the database `database` is connected to.
QString databaseOwner(QSqlDatabase database);
// The role of the session (session_user).
QString sessionRole(QSqlDatabase database);
// True when the session's role owns the database it is connected to or any
// object in it, or may create in it: a set of the older single-role setup,
// whose desks could change its structure.
bool sessionMayChangeStructure(QSqlDatabase database);
// Run by the owner in a set database it made or upgraded: the desks' role
// may connect and make temporary tables, read and write the rows of every
// table, draw and set the id counters and run the program's functions, and
// nothing else (PUBLIC loses CONNECT, TEMPORARY and CREATE). Nothing when
// the desks' role is the owner itself.
void grantDeskRights(QSqlDatabase owner, const QString &deskRole);
// The same for the list of server sets: the desks read it and may change
// a set's name and remark only.
void grantDeskListRights(QSqlDatabase owner, const QString &deskRole);

// Ends the sessions in database `name` that the caller may end (its own
// role's and, with pg_signal_backend, those of roles that are not
// superusers), then drops it without FORCE: a refusal because a session is
// still in it (SQLSTATE 55006, e.g. an autovacuum worker) is tried again a
// few times after short waits. True when the database is gone (or was not
// there); false when it is still there, with the server's reason in `why`.
bool dropSetDatabase(QSqlDatabase maintenance, const QString &name, QString *why = nullptr);

} // namespace jxc::db

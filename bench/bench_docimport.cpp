// Document import benchmark.
//
// In a fresh account set of N goods (10,000 by default) with stock in the
// main warehouse, writes one workbook per import kind (purchase receipt,
// sale, stock count) of N rows and times:
//   (a) the import: reading the workbook, staging and testing its rows and
//       the commit of the lines under the document's number;
//   (b) the floor: the same sheet read and the same lines inserted with one
//       prepared statement in one transaction.
// Prints the figures and their ratio (target: within 3x).
//
// Usage: jxc_bench_docimport [--rows N] [--repeat R]
#include "benchkit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "docframe/docimport.h"
#include "sheet/sheetreader.h"
#include "sheet/sheetwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace jxc;
using benchkit::median;
using benchkit::ms;
using namespace jxc::docframe;

namespace {

// Pads the number with zeros to at least six digits, so 1 gives B000001 and 10000 gives B010000.
// The stock fill and the workbooks both build their codes here, which is what makes each sheet row
// name a good that exists.
QString goods(int i) { return QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')); }

// Closes the current database before its file is removed and rebuilt, then leaves the global
// connection on the new set, where every later query in this program runs.
void openAccountSet(const QString &folder, int rows)
{
    db::closeDatabase();
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString file = folder + QStringLiteral("/data/jxc.db");
    QFile::remove(file);
    schema::createAccountSetDatabase(file);
    db::setProgramFolder(folder);
    db::connectDatabasePath(file);
    benchkit::logInAsAdmin();
    // One transaction spans both inserts for all goods, so the fill does not pay for a commit per
    // row.
    Transaction tr;
    QSqlQuery g(db::conn());
    g.prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_jy,g_pjjj) values (?,?,'','个','1000',0,?)"));
    QSqlQuery s(db::conn());
    s.prepare(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values (?,'100001',?,?)"));
    for (int i = 1; i <= rows; ++i) {
        g.addBindValue(goods(i));
        g.addBindValue(QStringLiteral("测试商品%1").arg(i));
        // The same formula is bound again as kc_cbj below, so the two tables agree on the figure:
        // 5 to 44, for example 6 for good 41.
        g.addBindValue(5 + i % 40);
        g.exec();
        s.addBindValue(goods(i));
        s.addBindValue(10 + i % 7);
        s.addBindValue(5 + i % 40);
        s.exec();
    }
    tr.commit();
}

// Row 0 holds only a title and goods start at row 1. The column order differs by kind, and
// floorRun reads cells by these same positions, so the two must change together.
void writeBook(const QString &path, ImportKind kind, int rows)
{
    sheet::SheetWriter w(path);
    w.writeText(0, 0, QStringLiteral("标题"));
    for (int i = 1; i <= rows; ++i) {
        if (kind == ImportKind::Count) {
            w.writeNumber(i, 0, 3 + i % 9);
            w.writeText(i, 1, goods(i));
            continue;
        }
        w.writeText(i, 0, goods(i));
        w.writeText(i, 1, QStringLiteral("测试商品%1").arg(i));
        w.writeNumber(i, 2, 9 + i % 60);
        if (kind == ImportKind::Sales) {
            w.writeNumber(i, 3, 1);
            // Sales carry an extra column here, which moves the quantity from column 3 to column
            // 4. Row 45 gets price 54 and quantity 16.
            w.writeNumber(i, 4, 1 + i % 30);
        } else {
            w.writeNumber(i, 3, 1 + i % 30);
        }
    }
    w.close();
}

// The floor: the sheet read, the same lines with one prepared statement.
double floorRun(const QString &path, ImportKind kind, const DocKind &k)
{
    // Started before the sheet is read and evaluated after the commit, so the floor covers the
    // same span as the import time.
    QElapsedTimer t;
    t.start();
    const sheet::SheetTable table = sheet::readFirstSheet(path);
    Transaction tr;
    QSqlQuery q(db::conn());
    // Table and column names cannot be bound as parameters, so they are spliced in from the
    // document kind; the six values are bound in this column order.
    q.prepare(QStringLiteral("insert into %1 (gl_djh,g_sn,a_name,%2,%3,%4) values (?,?,?,?,?,?)")
                  .arg(k.tables.lines, k.tables.lineQuantity, k.tables.linePrice, k.tables.lineAmount));
    for (int i = 0; i < table.rows.size(); ++i) {
        const bool count = kind == ImportKind::Count;
        const double quantity = table.cell(i, count ? 0 : (kind == ImportKind::Sales ? 4 : 3)).toDouble();
        // A count sheet has no price column, so 1 stands in and the amount equals the quantity.
        const double price = count ? 1 : table.cell(i, 2).toDouble();
        q.addBindValue(QStringLiteral("FLOOR"));
        q.addBindValue(table.cell(i, count ? 1 : 0));
        q.addBindValue(ctx().gAdminName);
        q.addBindValue(quantity);
        q.addBindValue(price);
        q.addBindValue(quantity * price);
        // Stops the run, since a floor with lines left out would look faster than it is.
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    tr.commit();
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 10000;
    int repeat = 3;
    const QStringList args = app.arguments();
    // Stops one short of the end so that a value always follows the option; a trailing option
    // without one is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--repeat"))
            repeat = args.at(i + 1).toInt();
    }
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    openAccountSet(dir.path(), rows);
    const struct {
        ImportKind kind;
        const char *window;
        const char *name;
    } kinds[] = {{ImportKind::Purchase, "TF_Cgjh", "purchase receipt"},
                 {ImportKind::Sales, "TF_Spxs", "sale"},
                 {ImportKind::Count, "TF_Kcpd", "stock count"}};
    std::printf("document import, %d rows, median of %d\n", rows, repeat);
    for (const auto &k : kinds) {
        const DocWindowDef def = baseWindow(QString::fromLatin1(k.window));
        const QString path = dir.path() + QStringLiteral("/%1.xlsx").arg(QString::fromLatin1(k.window));
        writeBook(path, k.kind, rows);
        std::vector<double> imports, floors, reads;
        for (int r = 0; r < repeat; ++r) {
            // Removes the lines left by the previous floor run, so each import starts with an
            // empty line table.
            db::execSql(QStringLiteral("delete from %1").arg(def.kind().tables.lines));
            // The entry is made and activated before the timer starts, so its cost stays out of
            // the import figure; read needs its number.
            DocEntry entry(def.kind());
            entry.activate(QDate::currentDate());
            DocImport imp(k.kind, def.kind());
            QElapsedTimer t;
            t.start();
            imp.read(path, {entry.number(), QDate::currentDate(), QStringLiteral("100001")});
            // The timer keeps running, so the import figure below includes this one: 300 ms here
            // and 500 ms after the commit mean 200 ms for the commit.
            reads.push_back(ms(t));
            const DocImport::CommitResult c = imp.commit(entry, QDate::currentDate());
            imports.push_back(ms(t));
            // The ratio only means something if the import wrote every row, so a shortfall ends
            // the program.
            if (c.written != rows)
                qFatal("%s: %d lines written of %d", k.name, c.written, rows);
            // Gives the floor the same empty table that the import had.
            db::execSql(QStringLiteral("delete from %1").arg(def.kind().tables.lines));
            floors.push_back(floorRun(path, k.kind, def.kind()));
        }
        const double a = median(imports), b = median(floors);
        std::printf("  %-16s import %8.1f ms (reading and staging %8.1f ms)   floor %8.1f ms   ratio %.2f\n", k.name, a,
                    median(reads), b, b > 0 ? a / b : 0);
    }
    return 0;
}

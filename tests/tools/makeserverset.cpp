// Makes a ready account set on a database server through the program's own
// code (the list of server sets, the set's database and its schema) and
// prints the set's database name; given a master database, it also keeps
// there the server as a desk reaches it (host, port, the certificate file it
// checks the server with), as 帐套管理 does. scripts/windows/serverlogin.sh
// runs it on the host over the cluster's socket; the Windows program then
// logs in to the set over TCP.
// Given the desks' role, the list is made by <user> (the owner of the
// sets) for that role, the set is made through a desk's list (the owner's
// connection taken as the program takes it), and the master database names
// the desks' role: the road of a firm's desk, which reads and writes rows
// only.
// Usage: jxc_makeserverset <host or socket folder> <port> <list database> <user> <set name>
//                          [<master database> <desk's host> <desk's port> <certificate file>
//                           [<desks' role>]]
#include "core/db/db.h"
#include "core/db/serverconnection.h"
#include "core/sets/serversets.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 10 && args.size() != 11) {
        std::fprintf(stderr, "usage: jxc_makeserverset <host> <port> <list database> <user> <set name> "
                             "[<master database> <desk's host> <desk's port> <certificate file> [<desks' role>]]\n");
        return 2;
    }
    jxc::db::ServerAddress address;
    address.host = args.at(1);
    address.port = args.at(2).toInt();
    address.database = args.at(3);
    address.user = args.at(4);
    try {
        if (args.size() == 11) {
            const QString owner = QStringLiteral("makeserverset_owner");
            jxc::makeServerSetListTable(jxc::db::openServerConnection(owner, address), args.at(10));
            jxc::db::closeConnection(owner);
            address.user = args.at(10);
        }
        jxc::ServerSetList list(address);
        const jxc::db::ServerRefusal refusal = list.open();
        if (refusal != jxc::db::ServerRefusal::None) {
            std::fprintf(stderr, "%s\n", qPrintable(jxc::serverRefusalText(refusal)));
            return 1;
        }
        const qint64 id = list.add(args.at(5), QString(), true);
        const std::optional<jxc::AccountSet> set = id ? list.byId(id) : std::nullopt;
        if (!set) {
            std::fprintf(stderr, "the set was not made\n");
            return 1;
        }
        std::printf("%s\n", qPrintable(set->dbName));
        if (args.size() >= 10) {
            jxc::db::ServerAddress desk = address;
            desk.host = args.at(7);
            desk.port = args.at(8).toInt();
            desk.sslMode = QStringLiteral("verify-full");
            desk.sslRootCert = args.at(9);
            bool kept = false;
            {
                QSqlDatabase master = jxc::db::openConnection(QStringLiteral("master"), args.at(6), false);
                kept = jxc::setServerOfThisMachine(master, desk);
            }
            jxc::db::closeConnection(QStringLiteral("master"));
            if (!kept) {
                std::fprintf(stderr, "the server was not kept in the master database\n");
                return 1;
            }
        }
    } catch (const jxc::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const jxc::AppError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

#include "core/sets/desks.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/deskline.h"
#include "core/db/engine.h"

#include <QPair>
#include <QSqlQuery>
#include <QStringList>

namespace jxc {

namespace {

// The "alone" lock of a set: a session advisory lock of the set's database
// (the class apart from the write lock's), exclusive for the desk that has
// the set alone, tried shared by every desk that logs in.
constexpr int kAloneLockClass = 0x6a7864;
constexpr int kAloneLockKey = 1;

// The desk's name without its operator: "jxc/<machine>/<process id>".
QString deskOf(const QString &applicationName)
{
    return applicationName.section(QLatin1Char('/'), 0, 2);
}

} // namespace

bool openToDesks(QSqlDatabase set)
{
    if (!set.isOpen() || !db::onServer(set))
        return true;
    // Outside a transaction the lock is given up again at once.
    QSqlQuery q = db::run(set, QStringLiteral("select pg_try_advisory_xact_lock_shared(%1, %2)")
                                   .arg(kAloneLockClass)
                                   .arg(kAloneLockKey));
    return q.next() && q.value(0).toBool();
}

QList<DeskAtWork> otherDesksInSet(QSqlDatabase set)
{
    QList<DeskAtWork> desks;
    if (!set.isOpen() || !db::onServer(set))
        return desks;
    const QString own = deskOf(db::deskApplicationName());
    QSqlQuery q = db::run(set, QStringLiteral(
                                   "select application_name, host(client_addr) from pg_stat_activity "
                                   "where datname=current_database() and pid<>pg_backend_pid() "
                                   "and backend_type='client backend' "
                                   "and (application_name='jxc' or application_name like 'jxc/%') "
                                   "order by backend_start, pid"));
    QStringList seen;
    QList<QPair<DeskAtWork, QString>> found;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString desk = deskOf(name);
        // A desk has several connections (reports read on their own).
        if (desk == own || (desk != QLatin1String("jxc") && seen.contains(desk)))
            continue;
        seen.append(desk);
        DeskAtWork d;
        d.machine = name.section(QLatin1Char('/'), 1, 1);
        if (d.machine.isEmpty())
            d.machine = q.value(1).toString().isEmpty() ? QStringLiteral("未知电脑") : q.value(1).toString();
        found.append({d, name.section(QLatin1Char('/'), 3, 3)});
    }
    for (auto &[desk, operatorCode] : found) {
        if (!operatorCode.isEmpty()) {
            QString operatorName;
            try {
                operatorName = db::getSqlValue(set, QStringLiteral("select a_name from jxc_admin where a_sn=? limit 1"),
                                               {operatorCode});
            } catch (const DbError &) {
                // No operators to read: the code stands for the name.
            }
            desk.operatorName = operatorName.trimmed().isEmpty() ? operatorCode : operatorName.trimmed();
        }
        desks.append(desk);
    }
    return desks;
}

QString otherDesksText(const QList<DeskAtWork> &desks)
{
    QStringList names;
    for (const DeskAtWork &d : desks)
        names.append(d.operatorName.isEmpty() ? d.machine
                                              : QStringLiteral("%1（%2）").arg(d.machine, d.operatorName));
    return kSetInUseElsewhereText + names.join(QStringLiteral("、"));
}

SetAlone::SetAlone(QSqlDatabase set) : m_set(set)
{
    if (!set.isOpen() || !db::onServer(set)) {
        m_granted = true;
        return;
    }
    // The lock first, then the desks: a desk that connects after the lock
    // finds it taken and does not log in; one that connected before it is
    // listed here.
    QSqlQuery q = db::run(set, QStringLiteral("select pg_try_advisory_lock(%1, %2)")
                                   .arg(kAloneLockClass)
                                   .arg(kAloneLockKey));
    m_held = q.next() && q.value(0).toBool();
    if (m_held)
        m_session = std::make_unique<db::SessionBound>(set);
    // Another desk that has the set alone is the reason first: the desks
    // still seen in the set beside it (one leaving just now among them) are
    // not what stops this one.
    const QList<DeskAtWork> others = m_held ? otherDesksInSet(set) : QList<DeskAtWork>();
    m_granted = m_held && others.isEmpty();
    if (!m_held)
        m_refusal = kSetBusyAloneText;
    else if (!others.isEmpty())
        m_refusal = otherDesksText(others);
    if (!m_granted)
        release();
}

SetAlone::~SetAlone() { release(); }

void SetAlone::connectionEnded()
{
    m_held = false;
    m_session.reset();
}

bool SetAlone::granted() const { return m_granted && !db::connectionLost(m_set); }

bool SetAlone::grantedOrSay() const
{
    if (!m_granted)
        prompt().information(m_refusal, kTitleSystem, PromptIcon::Warning);
    return m_granted;
}

void SetAlone::release()
{
    m_session.reset();
    if (!m_held)
        return;
    m_held = false;
    // A lost session's lock went with it; nothing to give up.
    if (db::connectionLost(m_set))
        return;
    try {
        if (m_set.isOpen())
            db::run(m_set, QStringLiteral("select pg_advisory_unlock(%1, %2)").arg(kAloneLockClass).arg(kAloneLockKey));
    } catch (const std::exception &) {
        // The connection is gone (a dropped database): so is its lock.
    }
}

} // namespace jxc

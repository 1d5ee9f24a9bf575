// Helpers of the shell's tests: operators and roles in the account set,
// module windows that record their showing and close themselves, and a
// desktop opener that records instead of starting a viewer.
#pragma once

#include "ui/desktopopener.h"
#include "core/db/db.h"
#include "core/base/password.h"

#include <QDialog>
#include <QHash>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace shelltest {

// A role "100002" with the given right strings (group -> string); groups
// not named get an empty string.
inline void setRole(const QHash<QString, QString> &rights)
{
    if (jxc::db::getSqlValue("select count(*) from jxc_role where r_sn='100002'") == QLatin1String("0"))
        jxc::db::execSql("insert into jxc_role (r_sn,r_name) values ('100002','测试角色')");
    for (const char *g : {"cggl", "xsgl", "kcgl", "tjgl", "wlzk", "rcgl", "qtcz"}) {
        const QString group = QString::fromLatin1(g);
        jxc::db::execSql(QStringLiteral("update jxc_role set %1=? where r_sn='100002'").arg(group),
                         {rights.value(group)});
    }
}

// "cggl=0001;kcgl=001" -> the map setRole takes.
inline QHash<QString, QString> parseRights(const QString &text)
{
    QHash<QString, QString> map;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        map.insert(kv.value(0).trimmed(), kv.value(1).trimmed());
    }
    return map;
}

inline void addOperator(const QString &sn, const QString &name, const QString &roleSn, const QString &password)
{
    jxc::db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje) values (?,?,?,?,0)",
                     {sn, name, roleSn, jxc::hashPassword(password)});
}

// A module window that runs `onShow` when shown and closes itself at once.
class FakeWindow : public QDialog {
public:
    explicit FakeWindow(std::function<void()> onShow) : m_onShow(std::move(onShow)) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if (m_onShow)
            m_onShow();
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    std::function<void()> m_onShow;
};

class RecordingOpener : public jxc::DesktopOpener {
public:
    RecordingOpener() { m_previous = jxc::setDesktopOpener(this); }
    ~RecordingOpener() override { jxc::setDesktopOpener(m_previous); }
    bool open(const QUrl &url) override
    {
        urls.append(url);
        return true;
    }
    QList<QUrl> urls;

private:
    jxc::DesktopOpener *m_previous = nullptr;
};

} // namespace shelltest

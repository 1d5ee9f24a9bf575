// Helpers of the master-data tests: driving the modal dialogs that a window
// opens, catching the reports it previews, finding controls by their
// designed names, and a few fixture rows.
#pragma once

#include "core/db/db.h"
#include "masterdata/lists/listprint.h"
#include "masterdata/mdcommon.h"
#include "ui/datagrid.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QList>
#include <QTableView>
#include <QTest>
#include <functional>

namespace mdtest {

// Replaces the modal runs of the windows: each dialog a window opens is
// shown offscreen, handed to the next scripted step, and closed (rejected)
// unless the step closed it.
class ScriptedDialogs {
public:
    using Step = std::function<void(QDialog *)>;
    ScriptedDialogs()
    {
        m_previous = jxc::masterdata::setDialogRunner([this](QDialog *d) { return run(d); });
    }
    ~ScriptedDialogs() { jxc::masterdata::setDialogRunner(m_previous); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    ScriptedDialogs &then(Step step)
    {
        m_steps.append(std::move(step));
        return *this;
    }
    QStringList shown;  // object names of the dialogs, in order

private:
    int run(QDialog *d)
    {
        shown << d->objectName();
        d->setResult(QDialog::Rejected);
        d->show();
        // Active, so that the dialog's own shortcuts (F5) answer keys.
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d, 1000))
            qWarning("%s did not become active", qPrintable(d->objectName()));
        if (!m_steps.isEmpty())
            m_steps.takeFirst()(d);
        if (d->isVisible())
            d->reject();
        return d->result();
    }
    QList<Step> m_steps;
    jxc::masterdata::DialogRunner m_previous;
};

// Catches the reports a window would preview.
class CapturedReports {
public:
    CapturedReports()
    {
        m_previous = jxc::masterdata::setReportShower(
            [this](const jxc::report::Report &r, QWidget *) { reports.append(r); });
    }
    ~CapturedReports() { jxc::masterdata::setReportShower(m_previous); }
    QList<jxc::report::Report> reports;

private:
    jxc::masterdata::ReportShower m_previous;
};

template <class T>
T *find(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

inline void click(QObject *parent, const char *name)
{
    auto *b = find<QAbstractButton>(parent, name);
    QVERIFY2(b, name);
    b->click();
}

// A double-click on a grid row: the view's own signal, as a double-click
// of the mouse raises it (synthetic mouse double-clicks do not reach item
// views reliably offscreen).
inline void doubleClickRow(jxc::DataGrid *grid, int row)
{
    QTableView *view = grid->view();
    int column = 0;
    while (column < view->model()->columnCount() && view->isColumnHidden(column))
        ++column;
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    Q_EMIT view->doubleClicked(index);
}

// The grid's texts of one field, top to bottom.
inline QStringList columnTexts(const jxc::DataGrid *grid, const QString &field)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << grid->text(r, field);
    return texts;
}

// Saves an offscreen picture of a window under /tmp/shots.
inline void saveShot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->grab().save(QStringLiteral("/tmp/shots/md1_%1.png").arg(name));
}

// One row of a table, from column/value pairs.
inline void insertRow(const QString &table, const QVariantMap &values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    jxc::db::execSql(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values.values());
}

inline int count(const QString &sql, const QVariantList &binds = {})
{
    return jxc::db::getSqlValue(sql, binds).toInt();
}

} // namespace mdtest

/*
 * Supplies the widget helpers and the frame that the list windows share: a grid, an optional key
 * row above it and a button row below. Opening the window, searching and refreshing all end in
 * runQuery, which keeps the query in m_query before the grid runs it, so refresh and printRows
 * work from the query that ran last. The add, modify and delete routines receive the dialog or the
 * deletion from the caller and reload only when it reports success.
 */
#include "masterdata/listwindow.h"

#include "masterdata/lists/listprint.h"
#include "report/reportdataset.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

QPushButton *formButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then click one of them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *formEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Zero or less keeps QLineEdit's own limit, because setMaxLength(0) would let nothing be
    // typed.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLabel *formValueLabel(QWidget *parent, const char *name, int minWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(minWidth);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QVBoxLayout *dialogBody(QDialog *dialog)
{
    // The constructor installs the layout on the dialog, and a widget holds only one, so call this
    // once per dialog.
    auto *v = new QVBoxLayout(dialog);
    v->setContentsMargins(18, 18, 18, 12);
    return v;
}

// --- list window ---------------------------------------------------------------------------

ListWindow::ListWindow(const QString &objectName, const QString &caption, const QSize &size, const QString &keyField,
                       const QString &keyCaption, QWidget *parent)
    : QDialog(parent), m_keyField(keyField)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(size);

    auto *v = new QVBoxLayout(this);
    // Without a caption edtKey, btnQuery and m_keyRow stay null, which is why later code tests
    // edtKey before using it.
    if (!keyCaption.isEmpty()) {
        edtKey = new KeywordEdit(this);
        edtKey->setObjectName(QStringLiteral("edtKey"));
        edtKey->setMinimumWidth(260);
        btnQuery = formButton(this, "btnQuery", QStringLiteral("查询(F2)"));
        m_keyRow = new QHBoxLayout;
        m_keyRow->addWidget(new QLabel(keyCaption, this));
        m_keyRow->addWidget(edtKey);
        m_keyRow->addWidget(btnQuery);
        m_keyRow->addStretch();
        v->addLayout(m_keyRow);
        connect(btnQuery, &QPushButton::clicked, this, &ListWindow::searchKeys);
        connect(edtKey, &QLineEdit::returnPressed, this, &ListWindow::searchKeys);
        connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &ListWindow::searchKeys);
    }

    dbgList = new DataGrid(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->setColumnAutoWidth(true);
    // fillMenu is called when the menu is needed, not during construction, so the override of a
    // derived window is reached.
    dbgList->setContextMenuHook([this](QMenu *menu, int) { fillMenu(menu); });
    v->addWidget(dbgList, 1);

    m_buttons = new QHBoxLayout;
    v->addLayout(m_buttons);
}

void ListWindow::fillMenu(QMenu *) {}

void ListWindow::placeButtons(const QList<QPushButton *> &left, const QList<QPushButton *> &right)
{
    for (QPushButton *b : left)
        m_buttons->addWidget(b);
    // Each call appends another stretch, so a second call would open a second gap in the row.
    m_buttons->addStretch();
    for (QPushButton *b : right)
        m_buttons->addWidget(b);
}

ListQuery ListWindow::keyQuery(const QString &) const { return listQuery(); }

void ListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored; the search and its rows must survive those.
    if (event->spontaneous())
        return;
    if (edtKey)
        edtKey->clear();
    runQuery(listQuery());
}

void ListWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Only the rows are dropped; m_query stays as it was until the next show runs listQuery again.
    if (!event->spontaneous())
        dbgList->clearData();
}

void ListWindow::searchKeys() { runQuery(keyQuery(edtKey ? edtKey->text() : QString())); }

void ListWindow::btnAllClick()
{
    if (edtKey)
        edtKey->clear();
    // This runs keyQuery with an empty key, not listQuery, so an override of keyQuery must answer
    // an empty key with every row.
    searchKeys();
}

void ListWindow::runQuery(const ListQuery &query, const QString &selectKey)
{
    // refresh may pass m_query itself as the query; the assignment then changes nothing.
    m_query = query;
    dbgList->setQuery(query.sql, query.binds);
    if (!selectKey.isEmpty())
        selectGridRow(dbgList, m_keyField, selectKey);
}

void ListWindow::refresh(const QString &selectKey)
{
    runQuery(m_query.sql.isEmpty() ? listQuery() : m_query, selectKey);
}

QString ListWindow::currentKey() const
{
    const int row = dbgList->currentRow();
    return dbgList->isEmpty() || row < 0 ? QString() : dbgList->text(row, m_keyField);
}

void ListWindow::addRow(QDialog *dialog, const std::function<QString()> &savedKey)
{
    // savedKey is called only after acceptance, so it can read what the dialog stored. A new row
    // outside the current search is not found and not selected.
    if (runDialog(dialog) == QDialog::Accepted)
        refresh(savedKey());
}

void ListWindow::modifyRow(const std::function<QDialog *(const QString &key)> &open)
{
    // The key is read before the dialog opens and used again after the reload, so the row is found
    // again only if the edit leaves its key field unchanged.
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    if (runDialog(open(key)) == QDialog::Accepted)
        refresh(key);
}

void ListWindow::deleteRow(const std::function<bool(const QString &key)> &remove)
{
    const QString key = currentKey();
    if (!key.isEmpty() && remove(key))
        refresh();
}

bool ListWindow::printRows(const QString &name)
{
    // The grid is tested and not m_query, since a query that found no rows is kept as well.
    if (dbgList->isEmpty())
        return false;
    printList(name, report::ReportDataset::fromSql(m_query.sql, m_query.binds), this);
    return true;
}

// --- name dialog ----------------------------------------------------------------------------

NameDialog::NameDialog(const QString &objectName, const QString &caption, const QString &label, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMinimumWidth(220);
    btnSave = formButton(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, this));
    row->addWidget(edtName, 1);
    auto *buttons = dialogButtonRow({btnSave, btnExit});
    auto *v = dialogBody(this);
    v->setSpacing(16);
    v->addLayout(row);
    v->addLayout(buttons);
    // Only the exit button is connected here; btnSave does nothing until the derived dialog calls
    // onSave. Esc needs no shortcut because QDialog rejects on it.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace jxc::masterdata

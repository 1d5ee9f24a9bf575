/*
 * Lets the operator define, save and restore the column order and widths of a grid. The steps hang
 * together through ctx().gLayoutEditing: confirming the tip sets it to "1", the menu item then
 * saves instead of showing the tip, and a successful save or a load clears it. The flag carries no
 * grid name, so it holds for whichever grid's menu is used next. Columns are stored by field name
 * with their place and width on screen, so loading can match them even when the grid's set of
 * columns has changed.
 */
#include "ui/gridlayout.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

namespace jxc {

namespace {

const QString kLayoutVersion = QStringLiteral("1");

struct StoredColumn {
    QString field;
    // Place on screen counted from 0; -1 when the file gives none, which puts the column at the
    // end of the list built so far.
    int position;
    int width;
};

} // namespace

QString gridLayoutPath(const QString &gridName)
{
    return db::sharedFolder() + QStringLiteral("/Layout/") + gridName + QStringLiteral(".ini");
}

// --- tip dialog --------------------------------------------------------------------------------

TF_GridMsg::TF_GridMsg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_GridMsg"));
    setWindowTitle(QStringLiteral("列表信息界面布局调整操作提示"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("操作提示："), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *line1 = new QLabel(QStringLiteral("您可以用鼠标调整当前列表中的列的宽度，"), this);
    auto *line2 = new QLabel(QStringLiteral("可以使用鼠标移动列的位置。"), this);
    auto *line3 = new QLabel(this);
    line3->setTextFormat(Qt::RichText);
    line3->setText(QStringLiteral("调整结束后使用<span style=\"color:#d00000;\">鼠标右键</span>保存调整的结果。"));

    auto *btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto *btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TF_GridMsg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_GridMsg::btnCancelClick);

    auto *text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(title);
    text->addWidget(line1);
    text->addWidget(line2);
    text->addWidget(line3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addLayout(text);
    layout->addSpacing(12);
    layout->addLayout(buttons);
}

void TF_GridMsg::showEvent(QShowEvent *event)
{
    // Cleared at each showing and not in the constructor, because showGridLayoutTip() keeps the
    // dialog and shows it again.
    ctx().gLayoutEditing.clear();
    QDialog::showEvent(event);
}

void TF_GridMsg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    // Enter arrives here, and QDialog then clicks the default button, btnOK.
    QDialog::keyPressEvent(event);
}

void TF_GridMsg::btnOKClick()
{
    ctx().gLayoutEditing = QStringLiteral("1");
    accept();
}

void TF_GridMsg::btnCancelClick() { reject(); }

// --- routines ------------------------------------------------------------------------------------

void showGridLayoutTip(DataGrid *grid)
{
    // The dialog is a child of the window active at its creation. When that window is destroyed
    // the dialog goes with it, the QPointer turns null and the next call makes a new one.
    static QPointer<TF_GridMsg> dialog;
    if (!dialog)
        dialog = new TF_GridMsg(QApplication::activeWindow());
    dialog->exec();
    if (grid)
        grid->setColumnAutoWidth(false);
}

void saveGridLayout(const QString &gridName, DataGrid *grid)
{
    const QString path = gridLayoutPath(gridName);
    const QFileInfo info(path);
    const QString failed = QStringLiteral("无法保存布局文件：%1").arg(path);
    // The Layout folder is made one level deep, beside the books' folder.
    if (!info.dir().exists() && !QDir(db::sharedFolder()).mkdir(QStringLiteral("Layout")))
        throw AppError(QStringLiteral("无法创建布局文件夹：%1").arg(info.dir().absolutePath()));
    if (info.exists() && !info.isFile())
        throw AppError(failed);

    // The layout is made whole in a scratch file of its own (INI format as
    // QSettings writes it), then replaces the old one through QSaveFile: a
    // write that fails half-way leaves the old layout as it was.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw AppError(failed);
    const QString made = scratch.filePath(QStringLiteral("layout.ini"));
    {
        QSettings settings(made, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Layout/Version"), kLayoutVersion);
        settings.setValue(QStringLiteral("Layout/ColumnAutoWidth"), grid->columnAutoWidth());
        const QHeaderView *header = grid->view()->horizontalHeader();
        settings.beginWriteArray(QStringLiteral("Columns"), grid->columnCount());
        for (int i = 0; i < grid->columnCount(); ++i) {
            const GridColumn *c = grid->columnAt(i);
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("Field"), c->field());
            // From the index as added to the place on screen: a column added second and dragged to
            // the front is stored with Position 0.
            settings.setValue(QStringLiteral("Position"), header->visualIndex(c->index()));
            settings.setValue(QStringLiteral("Width"), header->sectionSize(c->index()));
        }
        settings.endArray();
        // setValue() may only fill memory; sync() writes the file, so a failed write can be relied
        // on to show in status() only after it.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw AppError(failed);
    }
    QFile source(made);
    if (!source.open(QIODevice::ReadOnly))
        throw AppError(failed);
    const QByteArray text = source.readAll();
    source.close();
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(text) != text.size() || !target.commit())
        throw AppError(failed);

    prompt().information(QStringLiteral("布局调整成功！"), kTitleSystem, PromptIcon::Information);
    ctx().gLayoutEditing.clear();
}

void loadGridLayout(const QString &gridName, DataGrid *grid)
{
    // Comes before the test for a file, so an unfinished definition ends even where no layout is
    // stored.
    ctx().gLayoutEditing.clear();
    const QString path = gridLayoutPath(gridName);
    if (!QFileInfo(path).isFile())
        return;
    grid->setColumnAutoWidth(false);

    QSettings settings(path, QSettings::IniFormat);
    QList<StoredColumn> stored;
    const int n = settings.beginReadArray(QStringLiteral("Columns"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        const QString field = settings.value(QStringLiteral("Field")).toString();
        // Names the grid lacks are dropped here, because the steps below use the result of
        // grid->column() without a null test.
        if (!grid->column(field))
            continue;
        stored.append({field, settings.value(QStringLiteral("Position"), -1).toInt(),
                       settings.value(QStringLiteral("Width"), 0).toInt()});
    }
    settings.endArray();

    QHeaderView *header = grid->view()->horizontalHeader();
    // The columns in their present order, then the stored ones put back at
    // their stored positions (ascending, so earlier ones do not shift later ones).
    QList<int> order;
    for (int v = 0; v < header->count(); ++v)
        order << header->logicalIndex(v);
    std::stable_sort(stored.begin(), stored.end(),
                     [](const StoredColumn &a, const StoredColumn &b) { return a.position < b.position; });
    // With columns A B C D shown in that order and a file naming C at 0 and A at 2, the two are
    // taken out, leaving B D; C goes in at 0 and A at 2, giving C B A D.
    for (const StoredColumn &s : std::as_const(stored))
        order.removeAll(grid->column(s.field)->index());
    for (const StoredColumn &s : std::as_const(stored)) {
        // A position past the end is cut to the end: 9 in a list of three inserts at 3.
        const int at = s.position < 0 ? int(order.size()) : std::min(s.position, int(order.size()));
        order.insert(at, grid->column(s.field)->index());
    }
    for (int v = 0; v < order.size(); ++v) {
        // Places before v are settled already, so a move brings a column in from further right.
        // The place is looked up anew for each column because earlier moves shift the rest.
        const int from = header->visualIndex(order.at(v));
        if (from != v)
            header->moveSection(from, v);
    }
    for (const StoredColumn &s : std::as_const(stored)) {
        // A hidden section has the size 0 when saved, and a missing width reads as 0: both leave
        // the present width alone.
        if (s.width > 0)
            header->resizeSection(grid->column(s.field)->index(), s.width);
    }
}

QAction *addGridLayoutMenuItem(QMenu *menu, const QString &gridName, DataGrid *grid)
{
    const bool editing = ctx().gLayoutEditing == QLatin1String("1");
    QAction *action = menu->addAction(editing ? QStringLiteral("保存当前列表布局(&B)") : QStringLiteral("定义列表布局(&B)"));
    action->setObjectName(QStringLiteral("btnLayout"));
    // The flag is read again at the click, not taken from when the menu was built. With grid as
    // the context object the connection ends when the grid is destroyed, so the captured pointer
    // is not used after that.
    QObject::connect(action, &QAction::triggered, grid, [gridName, grid] {
        if (ctx().gLayoutEditing == QLatin1String("1"))
            saveGridLayout(gridName, grid);
        else
            showGridLayoutTip(grid);
    });
    return action;
}

} // namespace jxc

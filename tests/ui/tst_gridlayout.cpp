// Grid layouts: the order and widths of columns saved to Layout/<grid>.ini
// and restored, the editing flag, the tip dialog and the menu item, and a
// file that cannot be written.
#include "fixture.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "ui/datagrid.h"
#include "ui/gridlayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>
#endif

using namespace jxc;

namespace {

#ifndef Q_OS_WIN
// While it lives, the process may write at most `bytes` bytes into any file
// (writes beyond fail with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};
#endif

// The goods list's designed columns.
void designColumns(DataGrid &grid)
{
    grid.addColumn("g_sn", "商品编号", 90);
    grid.addColumn("g_name", "商品名称", 160);
    grid.addColumn("gc_name", "商品类别", 80);
    grid.addColumn("g_kc", "当前库存", 70);
}

QStringList shownFields(const DataGrid &grid)
{
    QStringList fields;
    for (const GridColumn *c : grid.visibleColumns())
        fields << c->field();
    return fields;
}

// Answers the modal tip dialog with a key once it shows.
void answerTipWith(Qt::Key key)
{
    QTimer::singleShot(0, [key] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (dialog)
            QTest::keyClick(dialog, key);
    });
}

} // namespace

class TestGridLayout : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        db::setProgramFolder(m_dir.path());
        ctx().reset();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        m_prompter.reset();
        db::setProgramFolder(QString());
    }

    void saveAndRestoreRoundTrip()
    {
        DataGrid grid;
        designColumns(grid);
        grid.setColumnAutoWidth(true);
        grid.moveColumn("g_kc", 1);
        grid.setColumnAutoWidth(false);
        grid.column("g_name")->setWidth(222);
        grid.column("g_sn")->setWidth(120);
        ctx().gLayoutEditing = "1";

        saveGridLayout("spxxgl", &grid);
        QVERIFY(QFile::exists(m_dir.path() + "/Layout/spxxgl.ini"));
        QCOMPARE(gridLayoutPath("spxxgl"), m_dir.path() + "/Layout/spxxgl.ini");
        QCOMPARE(m_prompter->texts(), QStringList({"布局调整成功！"}));
        QCOMPARE(m_prompter->records().first().title, QStringLiteral("系统提示"));
        QCOMPARE(m_prompter->records().first().icon, PromptIcon::Information);
        QVERIFY(ctx().gLayoutEditing.isEmpty());

        // A fresh grid with the designed layout takes the stored one.
        DataGrid restored;
        designColumns(restored);
        restored.setColumnAutoWidth(true);
        ctx().gLayoutEditing = "1";
        loadGridLayout("spxxgl", &restored);
        QVERIFY(ctx().gLayoutEditing.isEmpty());
        QVERIFY(!restored.columnAutoWidth());
        QCOMPARE(shownFields(restored), QStringList({"g_sn", "g_kc", "g_name", "gc_name"}));
        QCOMPARE(restored.column("g_name")->width(), 222);
        QCOMPARE(restored.column("g_sn")->width(), 120);
    }

    // The file is made anew on every save; two grids keep two files.
    void fileReplacedWholeAndPerGrid()
    {
        DataGrid goods;
        designColumns(goods);
        QDir().mkpath(m_dir.path() + "/Layout");
        {
            QSettings old(gridLayoutPath("spxxgl"), QSettings::IniFormat);
            old.setValue("Stale/Key", "x");
        }
        saveGridLayout("spxxgl", &goods);
        QSettings saved(gridLayoutPath("spxxgl"), QSettings::IniFormat);
        QVERIFY(!saved.contains("Stale/Key"));

        DataGrid stock;
        stock.addColumn("g_sn", "商品编号", 90);
        stock.addColumn("kc_sl", "库存数量", 90);
        saveGridLayout("kccx", &stock);
        QFile goodsFile(gridLayoutPath("spxxgl"));
        QVERIFY(goodsFile.open(QIODevice::ReadOnly));
        const QByteArray goodsBefore = goodsFile.readAll();
        goodsFile.close();
        stock.column("kc_sl")->setWidth(150);
        saveGridLayout("kccx", &stock);
        QVERIFY(goodsFile.open(QIODevice::ReadOnly));
        QCOMPARE(goodsFile.readAll(), goodsBefore);
    }

    // Columns the file does not name keep their place; names the grid lacks are skipped.
    void fileAndGridDiffer()
    {
        DataGrid old;
        old.addColumn("g_name", "商品名称", 150);
        old.addColumn("gone", "已删除的列", 50);
        old.addColumn("g_sn", "商品编号", 70);
        saveGridLayout("yskgl", &old);

        DataGrid grid;
        designColumns(grid);  // g_sn, g_name, gc_name, g_kc
        loadGridLayout("yskgl", &grid);
        QCOMPARE(shownFields(grid), QStringList({"g_name", "gc_name", "g_sn", "g_kc"}));
        QCOMPARE(grid.column("g_name")->width(), 150);
        QCOMPARE(grid.column("gc_name")->width(), 80);
    }

    void missingFileKeepsDesignedLayout()
    {
        DataGrid grid;
        designColumns(grid);
        grid.setColumnAutoWidth(true);
        ctx().gLayoutEditing = "1";
        loadGridLayout("yfkgl", &grid);
        QVERIFY(ctx().gLayoutEditing.isEmpty());
        QVERIFY(grid.columnAutoWidth());
        QCOMPARE(shownFields(grid), QStringList({"g_sn", "g_name", "gc_name", "g_kc"}));
        QVERIFY(!QFile::exists(gridLayoutPath("yfkgl")));
    }

    // A file that cannot be written is an error: no success message, still editing.
    void unwritableFileIsAnError()
    {
        DataGrid grid;
        designColumns(grid);
        QDir().mkpath(gridLayoutPath("spxxgl"));  // a folder where the file should be
        ctx().gLayoutEditing = "1";
        QVERIFY_THROWS_EXCEPTION(AppError, saveGridLayout("spxxgl", &grid));
        QVERIFY(m_prompter->texts().isEmpty());
        QCOMPARE(ctx().gLayoutEditing, QStringLiteral("1"));
    }

    // A write that fails half-way (here: the process may write only a few
    // bytes to any file, as on a full disk) keeps the layout saved before.
    void failedWriteKeepsTheOldLayout()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX only: a full disk is made with the file-size limit (RLIMIT_FSIZE)");
#else
        DataGrid grid;
        designColumns(grid);
        grid.column("g_name")->setWidth(222);
        saveGridLayout("spxxgl", &grid);
        QFile file(gridLayoutPath("spxxgl"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        m_prompter->clear();

        grid.column("g_name")->setWidth(100);
        ctx().gLayoutEditing = "1";
        {
            FileSizeLimit limit(16);
            QVERIFY_THROWS_EXCEPTION(AppError, saveGridLayout("spxxgl", &grid));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(m_prompter->texts().isEmpty());
        QCOMPARE(ctx().gLayoutEditing, QStringLiteral("1"));
#endif
    }

    void tipDialogAndMenuItem()
    {
        DataGrid grid;
        designColumns(grid);
        grid.setColumnAutoWidth(true);

        QMenu menu;
        QAction *item = addGridLayoutMenuItem(&menu, "spxxgl", &grid);
        QCOMPARE(item->text(), QStringLiteral("定义列表布局(&B)"));

        // Leaving the tip with Esc: not editing, but auto-width is off all the same.
        answerTipWith(Qt::Key_Escape);
        item->trigger();
        QVERIFY(ctx().gLayoutEditing.isEmpty());
        QVERIFY(!grid.columnAutoWidth());
        QMenu again;
        QCOMPARE(addGridLayoutMenuItem(&again, "spxxgl", &grid)->text(), QStringLiteral("定义列表布局(&B)"));

        // F5 confirms: the layout is being defined, the item turns into the save.
        grid.setColumnAutoWidth(true);
        answerTipWith(Qt::Key_F5);
        showGridLayoutTip(&grid);
        QCOMPARE(ctx().gLayoutEditing, QStringLiteral("1"));
        QVERIFY(!grid.columnAutoWidth());
        QMenu editing;
        QAction *save = addGridLayoutMenuItem(&editing, "spxxgl", &grid);
        QCOMPARE(save->text(), QStringLiteral("保存当前列表布局(&B)"));
        save->trigger();
        QVERIFY(QFile::exists(gridLayoutPath("spxxgl")));
        QVERIFY(ctx().gLayoutEditing.isEmpty());

        // The dialog itself: caption, buttons, and its opening clears the flag.
        TF_GridMsg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("列表信息界面布局调整操作提示"));
        QVERIFY(dialog.findChild<QWidget *>("btnOK"));
        QVERIFY(dialog.findChild<QWidget *>("btnCancel"));
        ctx().gLayoutEditing = "1";
        dialog.show();
        QVERIFY(ctx().gLayoutEditing.isEmpty());
        dialog.close();
    }
};

JXC_TEST_CLASS(TestGridLayout)
#include "tst_gridlayout.moc"

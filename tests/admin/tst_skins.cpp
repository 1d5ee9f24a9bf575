// Skins: the names offered and their files, the file format's refusals, the
// fall-back to the built-in theme, each operator's own skin, the skin window,
// and the look of a window in different skins.
//
// With JXC_SHOT_DIR set, the look test also saves its pictures there as
// skin_<name>.png.
#include "testregistry.h"

#include "fixture.h"

#include "admin/admin.h"
#include "admin/skin.h"
#include "admin/skinmanager.h"
#include "admin/skintheme.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "ui/datagrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace jxc;
using namespace jxc::admin;

namespace {

// The path is fixed at compile time and points at the shipped files in the source tree. Tests that
// write broken skins use programSkinFolder() instead.
QString sourceSkinFolder() { return QStringLiteral(JXC_SOURCE_DIR "/skinfiles"); }

double lightness(const QColor &c) { return c.lightnessF(); }

// Five palette roles stand for the whole theme. Two skins that differ only in other roles or in
// the style sheet would give the same signature and count as one.
QString themeSignature(const SkinTheme &t)
{
    QStringList parts;
    for (QPalette::ColorRole r : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Button,
                                  QPalette::Highlight})
        parts << t.palette.color(r).name();
    return parts.join(',');
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failing QVERIFY leaves only this function: the failure is recorded, but the calling test
    // runs on. The destructor of f flushes and closes the file, so the bytes are complete on disk
    // when the caller loads it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The damaged cases are made by replacing pieces of this exact text. If its spelling or spacing
// changes, a replace may find nothing, and that row would then load an intact skin.
const QByteArray kMinimalSkin = "{\"format\":\"jxc-skin/1\",\"palette\":{\"Window\":\"#102030\","
                               "\"WindowText\":\"#ffffff\",\"Base\":\"#000000\",\"Text\":\"#eeeeee\","
                               "\"Button\":\"#203040\",\"ButtonText\":\"#ffffff\",\"Highlight\":\"#ff8000\","
                               "\"HighlightedText\":\"#000000\"}}";

QByteArray withStyleSheet(const QByteArray &sheetJson)
{
    QByteArray bytes = kMinimalSkin;
    // Takes off the outermost closing brace so that another member can be added, then closes the
    // object again. For "5" the text ends in },"styleSheet":5} and is still valid JSON, so only
    // the kind of the value is wrong.
    bytes.chop(1);
    return bytes + ",\"styleSheet\":" + sheetJson + "}";
}

} // namespace

// The skin files alone: no account set needed.
class TestSkinFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesInTheirOrder()
    {
        const QStringList &names = skinNames();
        QCOMPARE(names.size(), 50);
        // A set drops duplicates, so 50 here means that no name is listed twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 50);
        QCOMPARE(names.first(), QString("Black"));
        QCOMPARE(names.at(12), QString("iMaginary"));
        QCOMPARE(names.at(47), QString("VS2010"));
        QCOMPARE(names.last(), QString("Xmas2008Blue"));
        // One shipped file per name, and none besides.
        QStringList files = QDir(sourceSkinFolder()).entryList({"*.skinres"}, QDir::Files);
        // Cuts the suffix by length, so Black.skinres becomes Black and can be compared with the
        // plain names.
        for (QString &f : files)
            f.chop(kSkinFileSuffix.size());
        // Sorts a copy, since the order of skinNames() is itself checked above. With both lists
        // sorted by the same rule, only a missing or an extra file can make them differ.
        QStringList sorted = names;
        sorted.sort(Qt::CaseInsensitive);
        files.sort(Qt::CaseInsensitive);
        QCOMPARE(files, sorted);
    }

    void everyShippedFileLoads_data()
    {
        // Each skin is a row of its own, so a failure names the skin and the others are still
        // tested.
        QTest::addColumn<QString>("name");
        for (const QString &n : skinNames())
            QTest::newRow(qPrintable(n)) << n;
    }
    void everyShippedFileLoads()
    {
        QFETCH(QString, name);
        const SkinLoadResult r = loadSkinFile(sourceSkinFolder() + '/' + name + kSkinFileSuffix, name);
        // This has to come before the palette is used: theme is empty when loading failed, and
        // detail then says why.
        QVERIFY2(r.theme.has_value(), qPrintable(r.detail));
        const QPalette &p = r.theme->palette;
        // Text stays readable on its background.
        QVERIFY(qAbs(lightness(p.color(QPalette::WindowText)) - lightness(p.color(QPalette::Window))) > 0.35);
        // Lightness runs from 0 to 1. Grey #aaaaaa (0.67) on white (1.0) differs by 0.33 and would
        // fail, while #808080 (0.50) passes. Selected text gets a slightly lower limit below.
        QVERIFY(qAbs(lightness(p.color(QPalette::Text)) - lightness(p.color(QPalette::Base))) > 0.35);
        QVERIFY(qAbs(lightness(p.color(QPalette::HighlightedText)) - lightness(p.color(QPalette::Highlight))) > 0.3);
        QVERIFY(!r.theme->styleSheet.isEmpty());
        // A plain search for the word, so font-size or a mention in a comment fails too: skins
        // must leave fonts alone.
        QVERIFY(!r.theme->styleSheet.contains("font", Qt::CaseInsensitive));
    }

    void themesAreDistinctLightDarkAndColoured()
    {
        QSet<QString> signatures;
        int dark = 0, light = 0, coloured = 0;
        for (const QString &n : skinNames()) {
            // The theme is copied out because the load result is a temporary that ends with this
            // statement. It relies on the file loading, which everyShippedFileLoads() checks for
            // the same names.
            const SkinTheme t = *loadSkinFile(sourceSkinFolder() + '/' + n + kSkinFileSuffix, n).theme;
            signatures.insert(themeSignature(t));
            // Each skin raises exactly one of the two counters, split at lightness 0.5. They add
            // up to 50, so the limits below allow between 10 and 30 dark skins.
            const QColor window = t.palette.color(QPalette::Window);
            (window.lightnessF() < 0.5 ? dark : light)++;
            // Counted apart from light and dark. Greys have saturation 0; a window colour of
            // #102030 has (48 - 16) / 48 = 0.67 and counts as coloured.
            if (window.hsvSaturationF() > 0.15)
                coloured++;
        }
        // As many signatures as names: no two skins share all five colours.
        QCOMPARE(signatures.size(), 50);
        QVERIFY(dark >= 10);
        QVERIFY(light >= 20);
        QVERIFY(coloured >= 10);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::newRow("minimal") << kMinimalSkin << true;
        QTest::newRow("with a style sheet as lines")
            << withStyleSheet("[\"QPushButton { color: red; }\",\"QLabel {}\"]") << true;
        QTest::newRow("not JSON") << QByteArray("[Palette]\nWindow=#fff\n") << false;
        // The first 60 bytes end inside the key "WindowText", right after its "Window, so both the
        // string and the objects are left open.
        QTest::newRow("truncated") << kMinimalSkin.left(60) << false;
        QTest::newRow("an array") << QByteArray("[1,2]") << false;
        QTest::newRow("another format") << QByteArray(kMinimalSkin).replace("jxc-skin/1", "jxc-skin/2") << false;
        // The quotes in the search text keep "WindowText" out of it; only the Window key is
        // renamed.
        QTest::newRow("unknown role") << QByteArray(kMinimalSkin).replace("\"Window\"", "\"Windw\"") << false;
        QTest::newRow("colour that does not read") << QByteArray(kMinimalSkin).replace("#102030", "#10203g") << false;
        // The quotes are replaced along with the value, leaving the JSON number 102030. The file
        // still parses, so the refusal has to come from the type check.
        QTest::newRow("colour as a number") << QByteArray(kMinimalSkin).replace("\"#102030\"", "102030") << false;
        // The comma goes with the pair so that the JSON stays valid and only the missing colour
        // can be the reason for the refusal.
        QTest::newRow("required colour missing")
            << QByteArray(kMinimalSkin).replace("\"Highlight\":\"#ff8000\",", "") << false;
        QTest::newRow("style sheet of the wrong kind") << withStyleSheet("5") << false;
        // Trailing spaces are allowed in JSON, so the content is as good as in the minimal row and
        // only the size limit can refuse it.
        QTest::newRow("too large") << QByteArray(kMinimalSkin).append(QByteArray(kMaxSkinFileBytes, ' ')) << false;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = dir.path() + "/Test.skinres";
        writeFile(path, bytes);
        const SkinLoadResult r = loadSkinFile(path, "Test");
        QCOMPARE(r.theme.has_value(), loads);
        // Whatever is wrong with the content, the error is the same Damaged; what tells the cases
        // apart is the detail text, which must not be empty.
        QCOMPARE(r.error, loads ? SkinLoadError::None : SkinLoadError::Damaged);
        if (loads) {
            QCOMPARE(r.theme->palette.color(QPalette::Window), QColor("#102030"));
            QCOMPARE(r.theme->palette.color(QPalette::Disabled, QPalette::Highlight).isValid(), true);
        } else {
            QVERIFY(!r.detail.isEmpty());
        }
    }
};

class TestSkins : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // A folder inside the temporary account set, so tests can add broken skins without touching
    // the shipped files.
    QString programSkinFolder() const { return m_set->folder() + QStringLiteral("/skinfiles"); }

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(false);
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The program folder carries the shipped skin files, as the build lays them out.
        QDir().mkpath(programSkinFolder());
        for (const QString &n : QDir(sourceSkinFolder()).entryList({"*.skinres"}, QDir::Files))
            QFile::copy(sourceSkinFolder() + '/' + n, programSkinFolder() + '/' + n);
        // The manager is one shared object that outlives each test. An empty folder makes it look
        // in the program folder, which skinIsAppliedToTheApplication() confirms; cleanup() does
        // the same so that no override is left behind.
        SkinManager::instance().setSkinFolder(QString());
    }
    void cleanup()
    {
        SkinManager::instance().setSkinFolder(QString());
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void fallBackToTheDefaultTheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");  // written as <name>.skinres when not empty
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "Nowhere" << QByteArray() << "找不到皮肤文件 skinfiles/Nowhere.skinres，已改用默认皮肤。";
        // A lone brace is an unfinished object. Only the beginning of the message is given, since
        // the test compares with startsWith.
        QTest::newRow("damaged file") << "Broken" << QByteArray("{") << "皮肤文件 skinfiles/Broken.skinres 已损坏";
        QTest::newRow("name leaving the folder")
            << "../data/jxc" << QByteArray() << "找不到皮肤文件 skinfiles/../data/jxc.skinres，已改用默认皮肤。";
    }
    void fallBackToTheDefaultTheme()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        // Only the damaged row brings file content; for the other two nothing is written, so the
        // file is really absent.
        if (!file.isEmpty())
            writeFile(programSkinFolder() + '/' + name + kSkinFileSuffix, file);
        SkinManager &m = SkinManager::instance();
        // A real skin goes on first, so that the application has a palette and a style sheet to
        // lose. Without it, the empty style sheet checked below could simply mean that none was
        // ever set.
        QVERIFY(m.changeSkin("Black"));
        QVERIFY(!qApp->styleSheet().isEmpty());

        QVERIFY(!m.changeSkin(name));
        QVERIFY(m.isFallback());
        // After a fall-back currentSkin() still gives the name that was asked for, not that of the
        // theme on screen. Code that needs to know what is shown must ask isFallback() as well.
        QCOMPARE(m.currentSkin(), name);
        QCOMPARE(qApp->palette().color(QPalette::Window), defaultTheme().palette.color(QPalette::Window));
        QVERIFY(qApp->styleSheet().isEmpty());  // nothing of the previous skin is left
        QCOMPARE(m_prompter->records().size(), 1);
        QVERIFY2(m_prompter->lastText().startsWith(message), qPrintable(m_prompter->lastText()));
    }

    void skinIsAppliedToTheApplication()
    {
        SkinManager &m = SkinManager::instance();
        QCOMPARE(m.skinFilePath("Black"), programSkinFolder() + "/Black.skinres");
        const SkinTheme black = *loadSkinFile(programSkinFolder() + "/Black.skinres", "Black").theme;
        qApp->setStyleSheet(QString());
        // Starts from a style other than Fusion, so that finding Fusion afterwards proves
        // changeSkin() put it there.
        QApplication::setStyle("Windows");
        QVERIFY(m.changeSkin("Black"));
        qApp->setStyleSheet(QString());  // uncovers the style under the sheet
        auto *proxy = qobject_cast<QProxyStyle *>(qApp->style());
        QVERIFY(proxy);
        QCOMPARE(proxy->baseStyle()->name().toLower(), QString("fusion"));
        // The sheet was just removed by hand, so choosing the same skin again must apply it in
        // full and not stop because the name has not changed.
        QVERIFY(m.changeSkin("Black"));
        QCOMPARE(qApp->palette().color(QPalette::Window), black.palette.color(QPalette::Window));
        QCOMPARE(qApp->palette().color(QPalette::Highlight), black.palette.color(QPalette::Highlight));
        QCOMPARE(qApp->styleSheet(), black.styleSheet);
        QVERIFY(m_prompter->records().isEmpty());

        // An empty name (no jxc_skin row yet) is the default skin.
        QVERIFY(m.changeSkin(QString()));
        QCOMPARE(m.currentSkin(), kDefaultSkinName);
        QVERIFY(qApp->palette().color(QPalette::Window) != black.palette.color(QPalette::Window));
    }

    void firstSkinBeforeTheLogin()
    {
        QCOMPARE(SkinManager::firstSkinName(), kDefaultSkinName);  // the seeded row
        // There is no where clause, but only the seeded row exists at this point. 张三's row is
        // added afterwards, and his skin must not be picked before anyone has logged in.
        db::execSql("update jxc_skin set skin_name='Blueprint'");
        db::execSql("insert into jxc_skin (skin_name,a_name) values ('Black','张三')");
        QCOMPARE(SkinManager::firstSkinName(), QString("Blueprint"));
        db::execSql("delete from jxc_skin");
        // With the table empty the name is empty too, which changeSkin() accepts as the default
        // skin.
        QCOMPARE(SkinManager::firstSkinName(), QString());
    }

    void eachOperatorLogsInToItsOwnSkin()
    {
        SkinManager &m = SkinManager::instance();
        // 张三 chooses a skin in the skin window and stores it.
        ctx().gAdminName = "张三";
        // The operator is taken from gAdminName, so that must be set before the call. 张三 has no
        // row yet; the call adds one with the default skin and applies it.
        QVERIFY(m.setAdminSkin());
        QCOMPARE(m.currentSkin(), kDefaultSkinName);
        QCOMPARE(db::getSqlValue("select skin_name from jxc_skin where a_name='张三'"), kDefaultSkinName);
        {
            TF_Skin w;
            w.show();
            // Choosing in the list changes only the application's look; the operator's row is not
            // written until btnOKClick().
            w.skinList()->setCurrentText("Pumpkin");
            QCOMPARE(m.currentSkin(), QString("Pumpkin"));  // applied at once
            w.btnOKClick();
        }
        QCOMPARE(db::getSqlValue("select skin_name from jxc_skin where a_name='张三'"), QString("Pumpkin"));

        // 李四 logs in: his own skin (a new default row), not 张三's.
        ctx().gAdminName = "李四";
        QVERIFY(m.setAdminSkin());
        QCOMPARE(m.currentSkin(), kDefaultSkinName);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_skin where a_name='李四'"), QString("1"));

        // 张三 logs in again: his skin is back.
        ctx().gAdminName = "张三";
        QVERIFY(m.setAdminSkin());
        QCOMPARE(m.currentSkin(), QString("Pumpkin"));
        // Compares with the colours of the file itself, so a manager that reported the right name
        // but left the old palette on would fail.
        const SkinTheme pumpkin = *loadSkinFile(programSkinFolder() + "/Pumpkin.skinres", "Pumpkin").theme;
        QCOMPARE(qApp->palette().color(QPalette::Window), pumpkin.palette.color(QPalette::Window));
        QVERIFY(m_prompter->records().isEmpty());
    }

    void skinWindowWithoutConfirmingStoresNothing()
    {
        ctx().gAdminName = "admin";
        SkinManager &m = SkinManager::instance();
        m.setAdminSkin();
        TF_Skin w;
        w.show();
        QCOMPARE(w.skinList()->count(), 50);
        QCOMPARE(w.skinList()->currentText(), kDefaultSkinName);
        w.skinList()->setCurrentText("VisualStudio2013Dark");
        QCOMPARE(m.currentSkin(), QString("VisualStudio2013Dark"));
        // Closing without confirming leaves two different states: the stored row keeps the
        // default, while the application keeps the skin that was tried.
        w.close();
        QCOMPARE(db::getSqlValue("select skin_name from jxc_skin where a_name='admin'"), kDefaultSkinName);
        // The skin shown stays until the next login ...
        QCOMPARE(m.currentSkin(), QString("VisualStudio2013Dark"));
        // ... or until the window opens again, which shows the stored choice.
        w.show();
        QCOMPARE(w.skinList()->currentText(), kDefaultSkinName);
        QCOMPARE(m.currentSkin(), kDefaultSkinName);
    }

    // Esc closes the skin window, also from the list after a skin was chosen
    // there; nothing is stored.
    void escapeClosesTheSkinWindow()
    {
        ctx().gAdminName = "admin";
        SkinManager::instance().setAdminSkin();
        TF_Skin w;
        w.show();
        QApplication::setActiveWindow(&w);
        // Focus exists only in an active window; until then QApplication::focusWidget() would not
        // return the list and the key steps below would have no proper target.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.skinList()->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.skinList());
        // A skin chosen in the list by the keyboard is put on at once.
        QTest::keyClick(w.skinList(), Qt::Key_Down);
        QVERIFY(SkinManager::instance().currentSkin() != kDefaultSkinName);
        // ... and one chosen in the open list.
        w.skinList()->showPopup();
        auto *view = w.skinList()->view();
        // The open list is a window of its own and has to be on screen before keys are sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const int before = w.skinList()->currentIndex();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        // Lets the event loop finish closing the list before its visibility and the focus are
        // checked.
        QTest::qWait(300);
        // Down and Return move exactly one entry on, which needs the current entry not to be the
        // last in the list.
        QCOMPARE(w.skinList()->currentIndex(), before + 1);
        QVERIFY(!view->isVisible());
        // Escape goes to whichever widget got the focus back after the list closed, as it would
        // for a user, so there has to be one.
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(db::getSqlValue("select skin_name from jxc_skin where a_name='admin'"), kDefaultSkinName);
    }

    void windowLooksDifferentInEachSkin()
    {
        SkinManager &m = SkinManager::instance();
        db::execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje) values ('100002','张三','100001','',0)");
        // Without the variable the name is empty and no pictures are saved; the comparisons run
        // all the same.
        const QString shots = qEnvironmentVariable("JXC_SHOT_DIR");
        if (!shots.isEmpty())
            QDir().mkpath(shots);
        QList<QImage> images;
        for (const QString &name : {QString("iMaginary"), QString("VisualStudio2013Dark"), QString("Xmas2008Blue")}) {
            QVERIFY(m.changeSkin(name));
            TF_Admin w;
            // The same size for each window matters: images of different sizes are unequal anyway,
            // and the comparison would then say nothing about the skins.
            w.resize(640, 420);
            w.show();
            w.grid()->setCurrentRow(1);
            // Lets pending layout and paint events run, so the picture shows the finished window
            // with its selected row.
            QCoreApplication::processEvents();
            const QImage image = w.grab().toImage();
            // The pixel checked next lies 3 from the left edge at half the height, in the window's
            // margin beside its contents.
            QVERIFY(!image.isNull());
            // The window's own background takes the skin's window colour.
            QCOMPARE(image.pixelColor(3, image.height() / 2), qApp->palette().color(QPalette::Window));
            // Compares with the pictures of the earlier skins only, three pairs in all. The new
            // image is added after the loop, otherwise it would meet itself and fail.
            for (const QImage &other : images)
                QVERIFY(image != other);
            images << image;
            if (!shots.isEmpty())
                QVERIFY(image.save(shots + "/skin_" + name + ".png"));
        }
    }
};

JXC_TEST_CLASS(TestSkinFiles)
JXC_TEST_CLASS(TestSkins)
#include "tst_skins.moc"

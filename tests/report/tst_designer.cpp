// The report designer: its commands change the template and save it back
// through a save that never damages the old file; undo and redo walk every
// change back and forth; a missing file opens an empty report; the field
// list offers the bound datasets, the template's own references and the
// variables; mouse and keyboard reach the same commands; the preview shows
// the bound data; closing asks about unsaved changes.
//
// With JXC_SHOT_DIR set, the look test saves designer.png there.
#include "testregistry.h"

#include "reporttestutil.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "report/designer.h"
#include "report/printdata.h"
#include "report/designer_canvas.h"
#include "report/designer_fields.h"
#include "report/designer_panel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace jxc;
using namespace jxc::report;
using namespace reporttest;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies a shipped template into `dir` and returns its path.
QString copyShipped(const QTemporaryDir &dir, const QString &file)
{
    const QString to = dir.filePath(file);
    QFile::remove(to);
    if (!QFile::copy(shippedTemplateFolder() + QLatin1Char('/') + file, to))
        return {};
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return to;
}

// Installs the designer's hooks for one test: file dialogs answered from a
// queue (and recorded), previews recorded instead of shown.
struct DesignerHooks {
    QStringList answers;
    QStringList proposals;
    QList<PreparedReport> previews;

    DesignerHooks()
    {
        ReportDesigner::setFileDialog([this](QWidget *, ReportDesigner::FileDialogKind, const QString &proposed) {
            proposals.append(proposed);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        ReportDesigner::setPreviewShower([this](const PreparedReport &r, QWidget *) { previews.append(r); });
    }
    ~DesignerHooks()
    {
        ReportDesigner::setFileDialog({});
        ReportDesigner::setPreviewShower({});
    }
};

} // namespace

// The commands on a real template, its save and its reload.
class TestDesignerCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    // Moving an object and changing its text, saved and read back, gives the
    // template with exactly those two changes.
    void editSaveReload()
    {
        ScriptedPrompter prompter;
        DesignerHooks hooks;
        const QString path = copyShipped(m_dir, QStringLiteral("cgjh.fr3"));
        ReportDesigner d;
        QVERIFY(d.openFile(path));
        QCOMPARE(d.fileName(), path);
        QVERIFY(!d.isModified());

        const DesignItem title = d.findText(QStringLiteral("采购入库单"));
        QVERIFY(title.isObject());
        const QRectF before = d.object(title)->geometry;
        QVERIFY(d.moveObject(title, QPointF(5, 2.5)));
        QVERIFY(d.setObjectText(title, QStringLiteral("采购入库单（存根）")));
        QVERIFY(d.isModified());
        QVERIFY(d.save());
        QVERIFY(!d.isModified());
        QVERIFY(prompter.records().isEmpty());
        QVERIFY(hooks.proposals.isEmpty());  // saved under its name without asking

        Report expected;
        QVERIFY(expected.load(shippedTemplateFolder() + QStringLiteral("/cgjh.fr3")));
        auto &obj = static_cast<TextObject &>(*expected.page.bands[title.band].objects[title.object]);
        obj.geometry = before.translated(5, 2.5);
        obj.text = QStringLiteral("采购入库单（存根）");
        Report reloaded;
        QVERIFY(reloaded.load(path));
        QCOMPARE(reloaded.toXml(), expected.toXml());
    }

    // A shipped template edited and saved is the one the program loads from
    // then on. Installed under Program Files (Windows), where users may not
    // write, the save is the users' own copy in the shared folder's report/
    // and the shipped file is left as it was; a program folder anywhere else
    // (and every one on Linux) has its file replaced.
    void savedShippedTemplateIsTheOneLoaded()
    {
        ScriptedPrompter prompter;
        DesignerHooks hooks;
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString program = root.filePath(QStringLiteral("Program Files/进销存"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/report")));
        const QByteArray programFiles = QDir::toNativeSeparators(root.filePath(QStringLiteral("Program Files"))).toUtf8();
        const QByteArray programData = QDir::toNativeSeparators(root.filePath(QStringLiteral("ProgramData"))).toUtf8();
        struct Environment {
            const char *name;
            QByteArray value;
            bool set;
        } saved[] = {{"ProgramFiles", {}, false}, {"ProgramW6432", {}, false}, {"ProgramData", {}, false}};
        for (Environment &e : saved) {
            e.set = qEnvironmentVariableIsSet(e.name);
            e.value = qgetenv(e.name);
            qputenv(e.name, qstrcmp(e.name, "ProgramData") == 0 ? programData : programFiles);
        }
        db::setProgramFolder(program);
        const auto restore = qScopeGuard([&saved] {
            db::setProgramFolder(QString());
            for (const Environment &e : saved) {
                if (e.set)
                    qputenv(e.name, e.value);
                else
                    qunsetenv(e.name);
            }
        });

        const QString shipped = program + QStringLiteral("/report/cgjh.fr3");
        QVERIFY(QFile::copy(shippedTemplateFolder() + QStringLiteral("/cgjh.fr3"), shipped));
        QFile(shipped).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray original = readFile(shipped);
        QCOMPARE(reportTemplatePath(QStringLiteral("cgjh.fr3")), shipped);

        ReportDesigner d;
        QVERIFY(d.openFile(reportTemplatePath(QStringLiteral("cgjh.fr3"))));
        QVERIFY(d.setObjectText(d.findText(QStringLiteral("采购入库单")), QStringLiteral("改过的标题")));
        QVERIFY(d.save());
        QVERIFY(prompter.records().isEmpty());
        QVERIFY(hooks.proposals.isEmpty());  // saved without asking where

        const QString loaded = reportTemplatePath(QStringLiteral("cgjh.fr3"));
        QCOMPARE(d.fileName(), loaded);
        Report reloaded;
        QVERIFY(reloaded.load(loaded));
        QVERIFY(QString::fromUtf8(reloaded.toXml()).contains(QStringLiteral("改过的标题")));
        if (db::sharedFolder() == db::programFolder()) {
            QCOMPARE(loaded, shipped);
        } else {
            QCOMPARE(QDir::cleanPath(loaded).toLower(),
                     QDir::cleanPath(root.filePath(QStringLiteral("ProgramData/jxc/report/cgjh.fr3"))).toLower());
            QCOMPARE(readFile(shipped), original);
        }
    }

    // Undo walks every kind of change back to the file as loaded; redo
    // brings them all back.
    void undoAndRedoEveryChange()
    {
        ScriptedPrompter prompter;
        const QString path = copyShipped(m_dir, QStringLiteral("cgjh.fr3"));
        ReportDesigner d;
        QVERIFY(d.openFile(path));
        const QByteArray original = d.report().toXml();

        const DesignItem title = d.findText(QStringLiteral("采购入库单"));
        const int footer = d.findBand(BandType::PageFooter);
        QVERIFY(title.isObject() && footer >= 0);
        QVERIFY(d.moveObject(title, QPointF(3, 0)));
        QVERIFY(d.setObjectText(title, QStringLiteral("入库单")));
        ReportFont f = static_cast<const TextObject *>(d.object(title))->font;
        f.size = 22;
        f.italic = true;
        QVERIFY(d.setObjectFont(title, f));
        QVERIFY(d.setObjectAlignment(title, Qt::AlignRight | Qt::AlignBottom));
        FrameStyle frame;
        frame.setAll(true);
        frame.width = 0.5;
        QVERIFY(d.setObjectFrame(title, frame));
        DisplayFormat fmt;
        fmt.kind = DisplayFormat::Kind::Currency;
        QVERIFY(d.setObjectFormat(title, fmt));
        QVERIFY(d.setBandHeight(footer, 20));
        const DesignItem added = d.addObject(footer, ObjectKind::Barcode, QRectF(10, 2, 40, 12));
        QVERIFY(added.isObject());
        d.select(DesignItem{footer, 0});
        QVERIFY(d.deleteSelection());
        QVERIFY(d.addBand(BandType::ReportSummary) >= 0);
        QVERIFY(d.editReport(QStringLiteral("方向"), [](Report &r) { r.page.orientation = Orientation::Landscape; }));
        const QByteArray changed = d.report().toXml();
        QVERIFY(changed != original);

        int steps = 0;
        while (d.canUndo()) {
            d.undo();
            ++steps;
        }
        QCOMPARE(steps, 11);
        QCOMPARE(d.report().toXml(), original);
        QVERIFY(!d.isModified());
        while (d.canRedo())
            d.redo();
        QCOMPARE(d.report().toXml(), changed);
        QVERIFY(prompter.records().isEmpty());
    }

    // A change that changes nothing is no undo step; edits under one merge
    // key (typing in the panel) are one step.
    void noOpsAndMergedSteps()
    {
        ReportDesigner d;
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem title = d.findText(QStringLiteral("采购入库单"));
        const QString text = static_cast<const TextObject *>(d.object(title))->text;
        QVERIFY(!d.setObjectText(title, text));
        QVERIFY(!d.moveObject(title, QPointF(0, 0)));
        QVERIFY(!d.canUndo());

        for (const QString &t : {QStringLiteral("采"), QStringLiteral("采购"), QStringLiteral("采购单")})
            d.editObject(title, QStringLiteral("修改文本"),
                         [t](ReportObject &o) { static_cast<TextObject &>(o).text = t; }, QStringLiteral("typing"));
        QCOMPARE(d.undoStack()->count(), 1);
        d.undo();
        QCOMPARE(static_cast<const TextObject *>(d.object(title))->text, text);
    }

    // Objects never leave their band to the left or the top.
    void movesStayInsideTheBand()
    {
        ReportDesigner d;
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem title = d.findText(QStringLiteral("采购入库单"));
        const QRectF g = d.object(title)->geometry;
        QVERIFY(d.moveObject(title, QPointF(-500, -500)));
        QCOMPARE(d.object(title)->geometry, QRectF(QPointF(0, 0), g.size()));
    }

    // A missing file opens an empty report without file name and without a
    // message; its save asks for a name, proposing the path it was opened
    // with, and names the report after the file.
    void missingFileOpensEmpty()
    {
        ScriptedPrompter prompter;
        DesignerHooks hooks;
        const QString path = m_dir.filePath(QStringLiteral("report/cgjhdsh.fr3"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("report")));
        QFile::remove(path);
        ReportDesigner d;
        QVERIFY(!d.openFile(path));
        QVERIFY(d.fileName().isEmpty());
        QCOMPARE(d.proposedPath(), path);
        QCOMPARE(d.bandCount(), 0);
        QVERIFY(d.report().variableNames().isEmpty());
        QCOMPARE(d.report().page.paperName, QStringLiteral("A4"));
        QVERIFY(prompter.records().isEmpty());

        const int band = d.addBand(BandType::ReportTitle);
        d.insertFieldAt(band, QPointF(0, 0), QStringLiteral("待审核采购单"));
        hooks.answers << QString();  // cancelled
        QVERIFY(!d.save());
        QVERIFY(!QFile::exists(path));
        QVERIFY(d.isModified());

        hooks.answers << path.chopped(4);  // typed without the extension
        QVERIFY(d.save());
        QCOMPARE(hooks.proposals, (QStringList{path, path}));
        QCOMPARE(d.fileName(), path);
        Report saved;
        QVERIFY(saved.load(path));
        QCOMPARE(saved.name, QStringLiteral("cgjhdsh"));
        QCOMPARE(int(saved.page.bands.size()), 1);
        QVERIFY(prompter.records().isEmpty());
    }

    // A damaged file is reported. One that cannot be read opens empty and
    // without file name, so that its save asks before writing over it; one
    // with parts the designer does not know opens with the rest.
    void damagedFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("bands");
        QTest::newRow("cut off") << QByteArray("<report version=\"1\"><page><band type=\"MasterData\"") << false << 0;
        QTest::newRow("unknown object")
            << QByteArray("<report version=\"1\" name=\"x\"><page><band type=\"PageHeader\" height=\"10\">"
                          "<chart x=\"0\" y=\"0\" width=\"10\" height=\"5\"/>"
                          "<text x=\"0\" y=\"0\" width=\"30\" height=\"6\"><content>标题</content></text>"
                          "</band></page></report>")
            << true << 1;
    }
    void damagedFileIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QFETCH(int, bands);
        ScriptedPrompter prompter;
        const QString path = m_dir.filePath(QStringLiteral("broken.fr3"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ReportDesigner d;
        QCOMPARE(d.openFile(path), readable);
        QCOMPARE(prompter.records().size(), 1);
        QCOMPARE(prompter.records().first().icon, PromptIcon::Warning);
        QCOMPARE(d.fileName(), readable ? path : QString());
        QCOMPARE(d.proposedPath(), path);
        QCOMPARE(d.bandCount(), bands);
        if (readable) {
            QVERIFY(prompter.lastText().contains(QStringLiteral("chart")));
            QVERIFY(d.findText(QStringLiteral("标题")).isObject());
        } else {
            QVERIFY(prompter.lastText().contains(path));
        }
    }

    // A save that cannot be written is reported; the old file keeps every
    // byte, no stray file is left beside it, and the changes stay unsaved.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only folder") << "readonly";
        QTest::newRow("name too long for its temporary file") << "longname";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, how);
        ScriptedPrompter prompter;
        DesignerHooks hooks;
        QTemporaryDir dir;
        QString path;
        if (how == QLatin1String("readonly")) {
            path = copyShipped(dir, QStringLiteral("cgjh.fr3"));
        } else {
            path = dir.filePath(QString(250, QLatin1Char('x')) + QStringLiteral(".fr3"));
            QVERIFY(QFile::copy(shippedTemplateFolder() + QStringLiteral("/cgjh.fr3"), path));
        }
        const QByteArray old = readFile(path);
        ReportDesigner d;
        QVERIFY(d.openFile(path));
        QVERIFY(d.setObjectText(d.findText(QStringLiteral("采购入库单")), QStringLiteral("改过的标题")));

        if (how == QLatin1String("readonly")) {
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QFile probe(dir.filePath(QStringLiteral("probe")));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.close();
                probe.remove();
                QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                QSKIP("this user may write into read-only folders");
            }
        }
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        const bool saved = d.save();
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QVERIFY(!saved);
        QCOMPARE(prompter.records().size(), 1);
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("报表保存失败！")));
        QCOMPARE(prompter.records().first().icon, PromptIcon::Error);
        QCOMPARE(readFile(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        QVERIFY(d.isModified());
        QCOMPARE(d.fileName(), path);
    }

    // Bands go where their type belongs, whatever order they are added in.
    void bandsGoWhereTheyBelong()
    {
        ScriptedPrompter prompter;
        ReportDesigner d;
        d.openFile(m_dir.filePath(QStringLiteral("none.fr3")));
        for (BandType t : {BandType::PageFooter, BandType::MasterData, BandType::ReportTitle, BandType::GroupHeader,
                           BandType::ReportSummary, BandType::GroupFooter, BandType::PageHeader, BandType::ColumnHeader,
                           BandType::GroupHeader, BandType::GroupFooter})
            QVERIFY(d.addBand(t) >= 0);
        QStringList order;
        for (int i = 0; i < d.bandCount(); ++i)
            order << bandTypeName(d.band(i)->type);
        QCOMPARE(order, (QStringList{"ReportTitle", "PageHeader", "ColumnHeader", "GroupHeader", "GroupHeader",
                                     "MasterData", "GroupFooter", "GroupFooter", "ReportSummary", "PageFooter"}));
        // One master band per report.
        QCOMPARE(d.addBand(BandType::MasterData), -1);
        QCOMPARE(prompter.records().size(), 1);
        QCOMPARE(d.bandCount(), 10);
    }

    // Deleting a band takes its objects; deleting several objects across
    // bands keeps the others in place.
    void deleting()
    {
        ReportDesigner d;
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const int header = d.findBand(BandType::PageHeader);
        const int footer = d.findBand(BandType::PageFooter);
        const int headerObjects = int(d.band(header)->objects.size());
        const QString keep = static_cast<const TextObject *>(d.object({header, 1}))->text;
        d.setSelection({DesignItem{header, 0}, DesignItem{header, 2}, DesignItem{footer, 0}});
        QVERIFY(d.deleteSelection());
        QCOMPARE(int(d.band(header)->objects.size()), headerObjects - 2);
        QCOMPARE(static_cast<const TextObject *>(d.object({header, 0}))->text, keep);
        QVERIFY(d.selection().isEmpty());

        const int bands = d.bandCount();
        d.select(DesignItem{header, -1});
        QVERIFY(d.deleteSelection());
        QCOMPARE(d.bandCount(), bands - 1);
        QCOMPARE(d.findBand(BandType::PageHeader), -1);
        d.undo();
        d.undo();
        QCOMPARE(int(d.band(header)->objects.size()), headerObjects);
    }

    // An object dropped onto another band moves there and keeps its look.
    void moveToAnotherBand()
    {
        ReportDesigner d;
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem title = d.findText(QStringLiteral("采购入库单"));
        const int footer = d.findBand(BandType::PageFooter);
        const int footerObjects = int(d.band(footer)->objects.size());
        const QByteArray look = [&] {
            Report r;
            r.page.addBand(BandType::MasterData, 10).objects.push_back(d.object(title)->clone());
            r.page.bands[0].objects[0]->geometry = QRectF();
            return r.toXml();
        }();
        const DesignItem moved = d.moveObjectToBand(title, footer, QPointF(12, 1));
        QCOMPARE(moved, (DesignItem{footer, footerObjects}));
        QCOMPARE(d.object(moved)->geometry.topLeft(), QPointF(12, 1));
        QCOMPARE(d.selection(), QList<DesignItem>{moved});
        Report r;
        r.page.addBand(BandType::MasterData, 10).objects.push_back(d.object(moved)->clone());
        r.page.bands[0].objects[0]->geometry = QRectF();
        QCOMPARE(r.toXml(), look);
        QVERIFY(!d.findText(QStringLiteral("采购入库单"), title.band).isValid());
    }
};

// The field list and inserting from it.
class TestDesignerFields : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The bound dataset comes first with its own fields, then the fields the
    // template reads; datasets only the template names are listed as well.
    void datasetsAndFields()
    {
        ReportDesigner d;
        d.setDataset(QStringLiteral("frxDBDataset1"),
                     ReportDataset({QStringLiteral("gl_djh"), QStringLiteral("g_name")}, {}));
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        QCOMPARE(d.datasetNames().first(), QStringLiteral("frxDBDataset1"));
        const QStringList fields = d.datasetFields(QStringLiteral("frxDBDataset1"));
        QCOMPARE(fields.mid(0, 2), (QStringList{"gl_djh", "g_name"}));
        QVERIFY(fields.contains(QStringLiteral("jh_zje")));  // read by the template only
        QCOMPARE(fields.count(QStringLiteral("g_name")), 1);

        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("ghsxx.fr3"))));
        QCOMPARE(d.datasetNames(), (QStringList{"frxDBDataset1", "ghsxx"}));
        QVERIFY(d.datasetFields(QStringLiteral("ghsxx")).contains(QStringLiteral("ghs_lwje")));

        // The tree shows them, the variables and the system values.
        auto *tree = d.findChild<QTreeWidget *>(QStringLiteral("fieldTree"));
        QVERIFY(tree);
        QStringList tops;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tops << tree->topLevelItem(i)->text(0);
        QCOMPARE(tops, (QStringList{"数据集", "变量", "系统变量"}));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        const QTreeWidgetItem *firstField = tree->topLevelItem(0)->child(0)->child(0);
        QCOMPARE(DesignFieldTree::expressionOf(firstField), QStringLiteral("[frxDBDataset1.\"gl_djh\"]"));
        QCOMPARE(tree->topLevelItem(1)->childCount(), 0);  // ghsxx declares no variables
    }

    // Inserting goes into the selected text at the editor's cursor, else
    // becomes a new text in the selected band (or the master band).
    void insertField()
    {
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem note = d.findText(QStringLiteral("仓　库："));
        d.select(note);
        auto *editor = d.findChild<QPlainTextEdit *>(QStringLiteral("textContent"));
        QVERIFY(editor);
        QTextCursor c = editor->textCursor();
        c.setPosition(4);  // after "仓　库："
        editor->setTextCursor(c);
        const DesignItem into = d.insertField(QStringLiteral("[jhDate]"));
        QCOMPARE(into, note);
        QCOMPARE(static_cast<const TextObject *>(d.object(note))->text, QStringLiteral("仓　库：[jhDate][ckName]"));
        QCOMPARE(d.undoStack()->count(), 1);

        d.clearSelection();
        const int master = d.findBand(BandType::MasterData);
        const int before = int(d.band(master)->objects.size());
        const DesignItem added = d.insertField(QStringLiteral("[frxDBDataset1.\"g_bz\"]"));
        QCOMPARE(added, (DesignItem{master, before}));
        QCOMPARE(static_cast<const TextObject *>(d.object(added))->text, QStringLiteral("[frxDBDataset1.\"g_bz\"]"));
        QVERIFY(d.object(added)->geometry.bottom() <= d.band(master)->height + 0.001);

        const int footer = d.findBand(BandType::PageFooter);
        d.select(DesignItem{footer, -1});
        QCOMPARE(d.insertField(QStringLiteral("[Date]")).band, footer);

        // A field of a table's own dataset becomes its next column; anything
        // else goes beside it as a text.
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("ghsxx.fr3"))));
        const DesignItem table{0, 1};
        QCOMPARE(d.object(table)->kind(), ObjectKind::Table);
        const int columns = int(static_cast<const TableObject *>(d.object(table))->columns.size());
        d.select(table);
        QCOMPARE(d.insertField(QStringLiteral("[ghsxx.\"ghs_jm\"]")), table);
        const auto &cols = static_cast<const TableObject *>(d.object(table))->columns;
        QCOMPARE(int(cols.size()), columns + 1);
        QCOMPARE(cols.last().field, QStringLiteral("ghs_jm"));
        QCOMPARE(d.insertField(QStringLiteral("[frxDBDataset1.\"g_name\"]")), (DesignItem{0, 2}));
        QCOMPARE(int(static_cast<const TableObject *>(d.object(table))->columns.size()), columns + 1);
    }

    // The preview lays out the template as edited, with the bound rows.
    void previewShowsBoundData()
    {
        DesignerHooks hooks;
        ReportDesigner d;
        d.setDataset(QStringLiteral("frxDBDataset1"), numberedLines(3));
        QVERIFY(!d.openFile(m_dir.filePath(QStringLiteral("new.fr3"))));
        const int master = d.addBand(BandType::MasterData);
        d.insertFieldAt(master, QPointF(0, 0), QStringLiteral("[frxDBDataset1.\"name\"]"));
        const int summary = d.addBand(BandType::ReportSummary);
        d.insertFieldAt(summary, QPointF(0, 0), QStringLiteral("合计：[SUM(frxDBDataset1.\"amount\")]"));
        d.preview();
        QCOMPARE(hooks.previews.size(), 1);
        const QStringList texts = hooks.previews.first().pageTexts(0);
        const ReportDataset rows = numberedLines(3);
        for (int r = 0; r < 3; ++r)
            QVERIFY2(texts.contains(rows.value(r, QStringLiteral("name")).toString()), qPrintable(texts.join('|')));
        double sum = 0;
        for (int r = 0; r < 3; ++r)
            sum += rows.value(r, QStringLiteral("amount")).toDouble();
        QVERIFY(texts.contains(QStringLiteral("合计：") + valueText(sum)));
    }
};

// Mouse and keyboard on the page.
class TestDesignerCanvas : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    static QPoint widgetPoint(DesignCanvas *c, const DesignItem &item, const QPointF &offsetMm = {})
    {
        const QRectF r = c->sheetRect(item);
        return c->toWidget(r.center() + offsetMm).toPoint();
    }

private Q_SLOTS:
    // Arrows move by 1 mm, Ctrl+arrows by 0.1 mm, Shift+arrows resize, Del
    // deletes; each key is one undo step.
    void keyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QRectF>("delta");  // x, y, width, height
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << QRectF(1, 0, 0, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << QRectF(0, -1, 0, 0);
        QTest::newRow("ctrl left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << QRectF(-0.1, 0, 0, 0);
        QTest::newRow("ctrl down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << QRectF(0, 0.1, 0, 0);
        QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(0, 0, 1, 0);
        QTest::newRow("shift up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QRectF(0, 0, 0, -1);
    }
    void keyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QRectF, delta);
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem item = d.findText(QStringLiteral("入库日期："));
        d.select(item);
        const QRectF g = d.object(item)->geometry;
        QTest::keyClick(d.canvas(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QRectF n = d.object(item)->geometry;
        QVERIFY(qAbs(n.x() - (g.x() + delta.x())) < 1e-9);
        QVERIFY(qAbs(n.y() - (g.y() + delta.y())) < 1e-9);
        QVERIFY(qAbs(n.width() - (g.width() + delta.width())) < 1e-9);
        QVERIFY(qAbs(n.height() - (g.height() + delta.height())) < 1e-9);
        QCOMPARE(d.undoStack()->count(), 1);
    }

    void deleteKey()
    {
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem item = d.findText(QStringLiteral("入库日期："));
        d.select(item);
        QTest::keyClick(d.canvas(), Qt::Key_Delete);
        QVERIFY(!d.findText(QStringLiteral("入库日期：")).isValid());
        d.undo();
        QCOMPARE(d.findText(QStringLiteral("入库日期：")), item);
    }

    // A click selects, a drag moves by the distance dragged (on the 0.5 mm
    // grid), a drag on a handle resizes, a drag on a band's lower edge sets
    // its height.
    void mouse()
    {
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        DesignCanvas *c = d.canvas();
        const double k = c->dotsPerMm();
        const DesignItem item = d.findText(QStringLiteral("入库日期："));
        const QRectF g = d.object(item)->geometry;

        const QPoint start = widgetPoint(c, item);
        QTest::mouseClick(c, Qt::LeftButton, {}, start);
        QCOMPARE(d.selection(), QList<DesignItem>{item});

        QTest::mousePress(c, Qt::LeftButton, {}, start);
        QTest::mouseMove(c, start + QPoint(qRound(10 * k), qRound(3 * k)));
        QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(qRound(10 * k), qRound(3 * k)));
        QCOMPARE(d.object(item)->geometry, g.translated(10, 3));

        // The right-middle handle.
        const QRectF moved = c->sheetRect(item);
        const QPoint handle = c->toWidget(QPointF(moved.right(), moved.center().y())).toPoint();
        QTest::mousePress(c, Qt::LeftButton, {}, handle);
        QTest::mouseMove(c, handle + QPoint(qRound(6 * k), 0));
        QTest::mouseRelease(c, Qt::LeftButton, {}, handle + QPoint(qRound(6 * k), 0));
        QCOMPARE(d.object(item)->geometry.size(), QSizeF(g.width() + 6, g.height()));
        QCOMPARE(d.object(item)->geometry.topLeft(), g.topLeft() + QPointF(10, 3));

        const int footer = d.findBand(BandType::PageFooter);
        const double h = d.band(footer)->height;
        const QRectF area = c->bandPlaces().at(footer).area;
        const QPoint edge = c->toWidget(QPointF(area.center().x(), area.bottom())).toPoint();
        QTest::mousePress(c, Qt::LeftButton, {}, edge);
        QTest::mouseMove(c, edge + QPoint(0, qRound(4 * k)));
        QTest::mouseRelease(c, Qt::LeftButton, {}, edge + QPoint(0, qRound(4 * k)));
        QCOMPARE(d.band(footer)->height, h + 4);
        QCOMPARE(d.undoStack()->count(), 3);
    }

    // A palette tool and a click in a band place a new object there and go
    // back to the arrow.
    void placeFromPalette()
    {
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        DesignCanvas *c = d.canvas();
        const int footer = d.findBand(BandType::PageFooter);
        const int before = int(d.band(footer)->objects.size());
        QAction *rect = d.findChild<QAction *>(QStringLiteral("toolRect"));
        QVERIFY(rect);
        rect->trigger();
        QCOMPARE(c->tool(), DesignCanvas::Tool::Rect);
        const QRectF area = c->bandPlaces().at(footer).area;
        QTest::mouseClick(c, Qt::LeftButton, {}, c->toWidget(area.topLeft() + QPointF(20.2, 1.1)).toPoint());
        QCOMPARE(int(d.band(footer)->objects.size()), before + 1);
        const DesignItem added{footer, before};
        QCOMPARE(d.object(added)->kind(), ObjectKind::Rect);
        QCOMPARE(d.object(added)->geometry.topLeft(), QPointF(20, 1));
        QCOMPARE(d.selection(), QList<DesignItem>{added});
        QCOMPARE(c->tool(), DesignCanvas::Tool::Select);
        QVERIFY(d.findChild<QAction *>(QStringLiteral("toolSelect"))->isChecked());
    }

    // A field dropped onto a band becomes a text there, on the grid.
    void dropFromFieldList()
    {
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        DesignCanvas *c = d.canvas();
        const int summary = d.findBand(BandType::ReportSummary);
        const int before = int(d.band(summary)->objects.size());
        QMimeData mime;
        mime.setText(QStringLiteral("[frxDBDataset1.\"g_bz\"]"));
        const QPointF at = c->toWidget(c->bandPlaces().at(summary).area.topLeft() + QPointF(40.2, 2.1));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c, &drop);
        QCOMPARE(int(d.band(summary)->objects.size()), before + 1);
        const ReportObject *o = d.object({summary, before});
        QCOMPARE(static_cast<const TextObject *>(o)->text, QStringLiteral("[frxDBDataset1.\"g_bz\"]"));
        QCOMPARE(o->geometry.topLeft(), QPointF(40, 2));

        // Outside every band nothing happens.
        QDragEnterEvent enter2(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c, &enter2);
        QDragMoveEvent move(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c, &move);
        QVERIFY(!move.isAccepted());
        QDropEvent outside(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c, &outside);
        QCOMPARE(d.undoStack()->count(), 1);
    }

    // Typing in the panel's text editor changes the object, as one step.
    void panelTextEditor()
    {
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem item = d.findText(QStringLiteral("入库日期："));
        d.select(item);
        auto *editor = d.findChild<QPlainTextEdit *>(QStringLiteral("textContent"));
        QVERIFY(editor);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral("AB"));
        QCOMPARE(static_cast<const TextObject *>(d.object(item))->text, QStringLiteral("入库日期：[jhDate]AB"));
        QCOMPARE(d.undoStack()->count(), 1);
        // The editor is the same one: typing did not rebuild the panel.
        QCOMPARE(d.findChild<QPlainTextEdit *>(QStringLiteral("textContent")), editor);
    }

    // A format's decimals can follow the amount or quantity parameter; the
    // fixed number is then not offered. The choice is one undoable step.
    void panelDecimalsFromTheParameters()
    {
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        const DesignItem item = d.findText(QStringLiteral("应付金额："));
        d.select(item);
        auto *from = d.findChild<QComboBox *>(QStringLiteral("formatDecimalsFrom"));
        QVERIFY(from);
        QCOMPARE(from->currentIndex(), int(DisplayFormat::Decimals::Amount));
        QVERIFY(!d.findChild<QSpinBox *>(QStringLiteral("formatDecimals"))->isEnabled());
        from->setCurrentIndex(int(DisplayFormat::Decimals::Fixed));
        Q_EMIT from->activated(int(DisplayFormat::Decimals::Fixed));
        QCOMPARE(static_cast<const TextObject *>(d.object(item))->format.decimalsFrom, DisplayFormat::Decimals::Fixed);
        QVERIFY(d.findChild<QSpinBox *>(QStringLiteral("formatDecimals"))->isEnabled());
        d.undoStack()->undo();
        QCOMPARE(static_cast<const TextObject *>(d.object(item))->format.decimalsFrom, DisplayFormat::Decimals::Amount);
    }
};

// Closing the window with unsaved changes.
class TestDesignerClose : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void close_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("unchanged") << false << int(PromptAnswer::Cancel) << true << false;
        QTest::newRow("yes saves") << true << int(PromptAnswer::Yes) << true << true;
        QTest::newRow("no discards") << true << int(PromptAnswer::No) << true << false;
        QTest::newRow("cancel stays") << true << int(PromptAnswer::Cancel) << false << false;
    }
    void close()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer(answer));
        const QString path = copyShipped(m_dir, QStringLiteral("cgjh.fr3"));
        const QByteArray old = readFile(path);
        ReportDesigner d;
        d.show();
        QVERIFY(d.openFile(path));
        if (modified)
            d.moveObject(d.findText(QStringLiteral("采购入库单")), QPointF(1, 0));
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.isVisible(), !closes);
        QCOMPARE(prompter.records().size(), modified ? 1 : 0);
        if (modified) {
            QCOMPARE(prompter.records().first().kind, QStringLiteral("yesNoCancel"));
            QCOMPARE(prompter.records().first().text, QStringLiteral("是否保存对报表的修改？"));
        }
        QCOMPARE(readFile(path) != old, saved);
    }

    // A yes whose save is cancelled keeps the window open.
    void yesButSaveCancelled()
    {
        ScriptedPrompter prompter;
        DesignerHooks hooks;
        prompter.answer(PromptAnswer::Yes);
        ReportDesigner d;
        d.show();
        d.openFile(m_dir.filePath(QStringLiteral("missing.fr3")));
        d.addBand(BandType::PageHeader);
        d.reject();
        QVERIFY(d.isVisible());
        QCOMPARE(hooks.proposals.size(), 1);
        QVERIFY(d.isModified());
    }
};

// How the designer looks with a document template open.
class TestDesignerLook : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void look()
    {
        ReportDesigner d;
        d.setDataset(QStringLiteral("frxDBDataset1"),
                     ReportDataset({QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("g_name"),
                                    QStringLiteral("dw_name"), QStringLiteral("gg_name")},
                                   {}));
        QVERIFY(d.openFile(copyShipped(m_dir, QStringLiteral("cgjh.fr3"))));
        d.resize(1400, 900);
        d.show();
        d.select(d.findText(QStringLiteral("采购入库单")));
        QCoreApplication::processEvents();
        const QImage shot = d.grab().toImage();
        QCOMPARE(shot.size(), QSize(1400, 900) * shot.devicePixelRatio());
        // The whole width of the A4 page fits at 100%.
        auto *scroll = d.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
        QVERIFY(scroll->viewport()->width() >= d.canvas()->width());
        const QString dir = qEnvironmentVariable("JXC_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(shot.save(dir + QStringLiteral("/designer.png")));
        }
    }
};

JXC_TEST_CLASS(TestDesignerCommands)
JXC_TEST_CLASS(TestDesignerFields)
JXC_TEST_CLASS(TestDesignerCanvas)
JXC_TEST_CLASS(TestDesignerClose)
JXC_TEST_CLASS(TestDesignerLook)
#include "tst_designer.moc"

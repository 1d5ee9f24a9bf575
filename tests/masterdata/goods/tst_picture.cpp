// Goods pictures: the store routine (every format ends as a JPEG), the
// camera dialog with an injected camera, the viewer, and the pictures of the
// goods editors (a photo lands under the saved code only).
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/prompt.h"
#include "masterdata/goods/spxxglpic.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/goods/picture.h"
#include "masterdata/goods/spxxglpic2.h"
#include "masterdata/goods/spxxgladd.h"
#include "masterdata/goods/spxxglmodi.h"
#include "ui/classtree.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Called from init() once the account set and the prompter exist. The two numeric settings and the
// two parameters are written after the reset, so a test starts from the same values whatever the
// test before it left in the shared context.
void setUpContext()
{
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    ctx().setXsws(2);
    ctx().setCbjs(2);
    ctx().setParam(QStringLiteral("cs_pyjm"), QStringLiteral("False"));
    ctx().setParam(QStringLiteral("cs_spbh"), QStringLiteral("True"));
}

// A picture with a recognisable left half (red) and right half (blue).
QImage sample(bool alpha = false)
{
    // The picture is 40 x 30. Without alpha the two rectangles cover it completely; with alpha the
    // lower right quarter (x 20 to 39, y 15 to 29) keeps the transparent fill. The store test
    // probes a point in that quarter, so a change of these sizes has to be matched there.
    QImage img(40, 30, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(0, 0, 20, 30, Qt::red);
    p.fillRect(20, 0, 20, alpha ? 15 : 30, Qt::blue);
    // Painting ends before the image is handed out, so no painter is still active on it when the
    // caller saves or copies it.
    p.end();
    return img;
}

// Qt reads GIF but does not write it: a plain GIF89a writer for the tests.
// Every pixel that is mostly red becomes colour 0 (red), any other colour 1
// (blue); the LZW codes stay 9 bits wide by a clear code every 250 pixels.
bool writeGif(const QImage &image, const QString &path)
{
    QByteArray out("GIF89a");
    // GIF stores 16-bit numbers low byte first, so the width 40 goes out as 0x28 0x00.
    auto le16 = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    le16(image.width());
    le16(image.height());
    out.append(char(0xf7));  // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    // The table announced above has to hold 256 entries of three bytes, 768 bytes in total. The
    // pixel loop emits only the codes 0 and 1, so the black entries merely fill the table.
    for (int i = 0; i < 256; ++i) {
        const QColor c = i == 0 ? QColor(Qt::red) : i == 1 ? QColor(Qt::blue) : QColor(Qt::black);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    out.append(char(0x2c));
    le16(0);
    le16(0);
    le16(image.width());
    le16(image.height());
    out.append(char(0));
    out.append(char(8));  // minimum code size
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    // Packs 9-bit codes from the lowest bit up. The first code, 256, gives the byte 0x00 and
    // leaves one bit (value 1) in acc; a following code 0 then gives the byte 0x01 and leaves two
    // bits. At most 7 bits wait between calls, so a new code needs at most 16 of the 32 bits.
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 9;
        while (bits >= 8) {
            data.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    // The stream opens with the clear code, which puts the decoder's table into its starting
    // state.
    put(256);
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            put(c.red() > 128 && c.blue() < 128 ? 0 : 1);
            // After a clear code the decoder adds an entry from 258 upwards for each code but the
            // first. 250 pixels make 249 entries, the last one 506, which stays below the 511
            // where codes would grow to 10 bits. The 1200 pixels of sample() need four such
            // clears.
            if (++run == 250) {
                put(256);
                run = 0;
            }
        }
    }
    // The end code closes the stream, and the bits still waiting in acc go out as one last byte
    // padded with zeros. For sample() that is 1206 codes of 9 bits, or 10854 bits: 1356 full bytes
    // and 6 bits over.
    put(257);
    if (bits > 0)
        data.append(char(acc & 0xff));
    // Each block starts with its length in one byte, so 255 is the largest size possible. The 1357
    // bytes of sample() become five blocks of 255 and one of 82; the zero byte after the loop
    // marks the end of the blocks.
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3b));
    QFile f(path);
    // A short write counts as a failure like a file that cannot be opened. The file is closed when
    // f leaves scope, so the caller can read it straight away.
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

// The format is passed explicitly and does not follow from the file name. That is what lets a test
// write PNG contents into a file called g.jpg.
bool writeSample(const QImage &image, const QString &path, const QByteArray &format)
{
    return format == "GIF" ? writeGif(image, path) : image.save(path, format.constData());
}

// A file that cannot be opened gives an empty array, the same result as an empty file. Tests that
// compare contents therefore also check that the file exists or is a JPEG.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks for the detected format and also decodes the picture, so a file that merely begins like a
// JPEG does not pass. The format is asked for before the read, while the reader still stands at
// the start.
bool isJpeg(const QString &path)
{
    QImageReader r(path);
    return r.format() == "jpeg" && !r.read().isNull();
}

// The colour at a point of a stored picture, near enough for a JPEG.
bool looksLike(const QString &path, const QPoint &at, const QColor &colour)
{
    // Each channel may differ by up to 39. For pure red (255, 0, 0) a stored (220, 30, 30) passes,
    // while (215, 0, 0) fails because the difference is exactly 40.
    const QColor c = QImage(path).pixelColor(at);
    return qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
           && qAbs(c.blue() - colour.blue()) < 40;
}

// The camera of the tests: hands out a fixed frame.
class FakeCamera : public CameraSource {
public:
    // Availability and frame are independent: an available camera with a null frame plays the
    // device that is there but fails to deliver a picture.
    FakeCamera(bool available, QImage frame) : m_available(available), m_frame(std::move(frame)) {}
    bool isAvailable() const override { return m_available; }
    // The parent given to the label owns it. The object name is how a test recognises that the
    // dialog shows the view of this camera and not another one.
    QWidget *createView(QWidget *parent) override
    {
        auto *l = new QLabel(QStringLiteral("camera"), parent);
        l->setObjectName(QStringLiteral("fakeView"));
        return l;
    }
    void start() override {}
    void stop() override {}
    QImage capture() override { return m_frame; }

private:
    bool m_available;
    QImage m_frame;
};

// Swaps the camera factory for the length of a scope. The destructor puts the previous one back
// even when a failed check leaves the test early. The tests declare it before the dialog or
// editor, so the fake is in place before one is built and stays until it is destroyed.
class CameraInstalled {
public:
    CameraInstalled(bool available, const QImage &frame)
    {
        // The lambda copies the flag and the frame, since the factory may be called long after the
        // constructor's arguments, often temporaries, are gone. Each call makes a new FakeCamera.
        m_previous = setCameraFactory([available, frame] { return std::make_unique<FakeCamera>(available, frame); });
    }
    ~CameraInstalled() { setCameraFactory(m_previous); }

private:
    CameraFactory m_previous;
};

// A camera dialog step: take a photo and keep it.
void takePhoto(QDialog *d)
{
    // The cast is unchecked, so this step may be scripted only where the next dialog is the camera
    // dialog. A failed QVERIFY marks the test as failed but returns from this helper alone, so the
    // test function itself goes on.
    auto *camera = static_cast<TF_Spxxgl_Pic *>(d);
    QVERIFY(camera->cameraReady());
    camera->btnGetClick();
    camera->btnSaveClick();
}

void insertGoods(const QString &code, const QString &name)
{
    mdtest::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), code},
                                                    {QStringLiteral("g_name"), name},
                                                    {QStringLiteral("gc_sn"), QStringLiteral("1000")},
                                                    {QStringLiteral("gc_cid"), 2},
                                                    {QStringLiteral("dw_name"), QStringLiteral("台")},
                                                    {QStringLiteral("g_jy"), 0}});
}

// The new-goods editor's fields for one item in the default class.
void fillNewItem(GoodsEditor *editor, const QString &code, const QString &name)
{
    // Key 2 is the class id that insertGoods writes to gc_cid, so new and inserted goods share a
    // class. The button click is needed as well: it is what confirms the selected node in the
    // editor.
    editor->classTree()->selectKey(2);
    editor->btnClassOKClick();
    mdtest::find<QLineEdit>(editor, "edtSpmc")->setText(name);
    mdtest::find<QLineEdit>(editor, "edtSpbh")->setText(code);
}

// Lists plain files sorted by name, so a test can compare the whole folder with a literal list. A
// leftover scratch file shows up as an extra entry; sub folders are left out.
QStringList pictureFiles()
{
    return QDir(pictures::folder()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so a row has its
// own account set and prompter. m_files lives as long as the test object and is shared, which is
// why the tests write their source files anew under their own names.
class PictureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QTemporaryDir m_files;
    GoodsFileChooser m_previousChooser;
    QString m_chosen;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        setUpContext();
        m_chosen.clear();
        // The chooser reads m_chosen when it is called, not when it is installed, so a test may
        // set the path at any moment before it clicks the browse button.
        m_previousChooser =
            setGoodsFileChooser([this](QWidget *, const QString &, const QString &, bool) { return m_chosen; });
    }
    void cleanup()
    {
        // The installed chooser refers to this object, so it is taken out again after each test,
        // failed ones included. The prompter and the account set then go in the reverse order of
        // their creation.
        setGoodsFileChooser(m_previousChooser);
        m_prompter.reset();
        m_set.reset();
    }

    // --- the store ------------------------------------------------------------------------------------

    void everySourceIsStoredAsJpeg_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("sameBytes");
        QTest::newRow("png") << QStringLiteral("a.png") << QByteArray("PNG") << false << false;
        QTest::newRow("png with transparency") << QStringLiteral("b.png") << QByteArray("PNG") << true << false;
        QTest::newRow("bmp") << QStringLiteral("c.bmp") << QByteArray("BMP") << false << false;
        QTest::newRow("gif") << QStringLiteral("d.gif") << QByteArray("GIF") << false << false;
        // The two rows with JPEG contents expect the source bytes unchanged, since encoding again
        // would cost quality for nothing. The extension has no say in it: the row with PNG
        // contents named .jpg must be converted.
        QTest::newRow("jpeg") << QStringLiteral("e.jpeg") << QByteArray("JPEG") << false << true;
        QTest::newRow("jpg in capitals") << QStringLiteral("f.JPG") << QByteArray("JPEG") << false << true;
        QTest::newRow("a png named .jpg") << QStringLiteral("g.jpg") << QByteArray("PNG") << false << false;
    }
    void everySourceIsStoredAsJpeg()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QFETCH(bool, alpha);
        QFETCH(bool, sameBytes);
        const QString source = m_files.filePath(fileName);
        QVERIFY(writeSample(sample(alpha), source, format));
        // Guards the test itself: if the source were not really in the format the row names, the
        // checks below would prove nothing about that format.
        QCOMPARE(QImageReader(source).format().toUpper(), format);
        pictures::storeGoodsPicture(source, QStringLiteral("T1"));
        const QString target = pictures::goodsPicturePath(QStringLiteral("T1"));
        QVERIFY(isJpeg(target));
        QCOMPARE(QImage(target).size(), QSize(40, 30));
        QVERIFY(looksLike(target, {5, 25}, Qt::red));
        // Transparent parts become white, not black.
        QVERIFY(looksLike(target, {35, 25}, alpha ? QColor(Qt::white) : QColor(Qt::blue)));
        QCOMPARE(bytesOf(target) == bytesOf(source), sameBytes);
        // No scratch file is left behind.
        QCOMPARE(pictureFiles(), QStringList{"T1.jpg"});
    }

    void unreadableSourcesStoreNothing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("damaged png") << QStringLiteral("x.png") << QByteArray("not a picture");
        QTest::newRow("unknown extension") << QStringLiteral("x.tif") << QByteArray("II*\0");
        QTest::newRow("missing file") << QStringLiteral("gone.jpg") << QByteArray();
    }
    void unreadableSourcesStoreNothing()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contents);
        const QString source = m_files.filePath(fileName);
        // Empty contents mean that no file is written, so that row tests a path that does not
        // exist. In the other rows f closes at the end of the block, which puts the contents on
        // disk before they are read.
        if (!contents.isEmpty()) {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        // canStore() and storeGoodsPicture() have to agree: the first answers no, the second
        // throws, and the refused store leaves no picture under the code.
        QVERIFY(!pictures::canStore(source));
        QVERIFY_THROWS_EXCEPTION(AppError, pictures::storeGoodsPicture(source, QStringLiteral("T1")));
        QVERIFY(!pictures::hasPicture(QStringLiteral("T1")));
    }

    // A goods code names its picture file, and codes come from the editors
    // and from workbooks as typed: one that is no plain file name has no
    // picture, so no store, rename or delete reaches outside the folder.
    void aCodeThatIsNoFileNameHasNoPicture_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("parent folder") << QStringLiteral("../outside");
        QTest::newRow("sub folder") << QStringLiteral("sub/outside");
        QTest::newRow("backslash") << QStringLiteral("..\\outside");
    }
    void aCodeThatIsNoFileNameHasNoPicture()
    {
        QFETCH(QString, code);
        QDir().mkpath(pictures::folder() + QStringLiteral("/sub"));
        const QString outside = db::programFolder() + QStringLiteral("/outside.jpg");
        const QString inSub = pictures::folder() + QStringLiteral("/sub/outside.jpg");
        // Both files exist before the calls, so a false from hasPicture() shows that the code was
        // refused and not that its file is missing.
        for (const QString &path : {outside, inSub})
            QVERIFY(writeSample(sample(false), path, "JPEG"));
        const QByteArray before = bytesOf(outside);
        const QString source = m_files.filePath(QStringLiteral("new.png"));
        QVERIFY(writeSample(sample(true), source, "PNG"));

        QVERIFY(!pictures::hasPicture(code));
        QVERIFY(!pictures::removeGoodsPicture(code));
        QVERIFY_THROWS_EXCEPTION(AppError, pictures::storeGoodsPicture(source, code));
        // The rename needs an existing source picture; otherwise it could fail for the lack of P1
        // and say nothing about the target name. P1 must still be there after the refusal.
        pictures::storeGoodsPicture(source, QStringLiteral("P1"));
        QVERIFY_THROWS_EXCEPTION(AppError, pictures::renameGoodsPicture(QStringLiteral("P1"), code));
        QVERIFY(pictures::hasPicture(QStringLiteral("P1")));
        QCOMPARE(bytesOf(outside), before);
        QVERIFY(QFile::exists(inSub));
    }

    // The scratch name changes with the operator, so photos that two operators have not saved yet
    // do not overwrite each other. The operator's name does not appear in it as typed.
    void scratchNamesBelongToTheOperator()
    {
        const QString admin = pictures::scratchName();
        ctx().gAdminName = QStringLiteral("bob");
        QVERIFY(pictures::scratchName() != admin);
        QVERIFY(!pictures::scratchName().contains(QStringLiteral("bob")));
    }

    // --- camera and viewer ---------------------------------------------------------------------------------

    void cameraDialogKeepsAFrameUnderTheHandedName()
    {
        CameraInstalled camera(true, sample());
        TF_Spxxgl_Pic dlg;
        // The name is set after the dialog is built but before it is shown; the dialog picks it up
        // on being shown. It carries no extension here: "shot" comes back as the path of shot.jpg.
        ctx().gPicName = QStringLiteral("shot");
        dlg.show();
        QVERIFY(dlg.cameraReady());
        QVERIFY(mdtest::find<QLabel>(&dlg, "fakeView"));
        QVERIFY(!dlg.photoTaken());
        dlg.btnGetClick();
        QVERIFY(dlg.photoTaken());
        dlg.btnSaveClick();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(ctx().gHandBack, pictures::pathOf(QStringLiteral("shot.jpg")));
        QVERIFY(isJpeg(ctx().gHandBack));
        QVERIFY(looksLike(ctx().gHandBack, {5, 5}, Qt::red));

        // Shown again for the same name: the picture is handed back untouched.
        ctx().gHandBack.clear();
        dlg.show();
        QCOMPARE(ctx().gHandBack, pictures::pathOf(QStringLiteral("shot.jpg")));
        dlg.reject();
    }

    void withoutACameraTheDialogSaysSoAndCloses()
    {
        CameraInstalled camera(false, QImage());
        TF_Spxxgl_Pic dlg;
        ctx().gPicName = QStringLiteral("shot");
        dlg.show();
        QVERIFY(!dlg.cameraReady());
        QVERIFY(!mdtest::find<QPushButton>(&dlg, "btnGet")->isEnabled());
        QCOMPARE(dlg.statusLabel()->text(), kNoCameraText);
        QVERIFY(dlg.statusLabel()->isVisible());
        // Saving without a photo still closes the dialog; it hands back an empty path and writes
        // no file.
        dlg.btnSaveClick();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(ctx().gHandBack, QString());
        QVERIFY(pictureFiles().isEmpty());
    }

    void theSystemCameraWithoutAFactory()
    {
        // The camera of the machine: on a machine without one the dialog says
        // so and closes normally.
        TF_Spxxgl_Pic dlg;
        ctx().gPicName = QStringLiteral("shot");
        dlg.show();
        QVERIFY(dlg.cameraReady() || dlg.statusLabel()->text() == kNoCameraText);
        dlg.reject();
        QVERIFY(pictureFiles().isEmpty());
    }

    // The camera reports itself available but its frame is null, so the failure appears at the
    // capture and not at the opening. A save after it has nothing to store.
    void aFailedCaptureSaysSo()
    {
        CameraInstalled camera(true, QImage());
        TF_Spxxgl_Pic dlg;
        ctx().gPicName = QStringLiteral("shot");
        dlg.show();
        dlg.btnGetClick();
        QCOMPARE(m_prompter->lastText(), kCameraFailedText);
        QVERIFY(!dlg.photoTaken());
        dlg.btnSaveClick();
        QVERIFY(pictureFiles().isEmpty());
    }

    // Unlike the camera dialog, the viewer takes the name with its extension. It loads the picture
    // each time it is shown, so hiding and showing it again finds the file saved in between. One
    // message in total means the second show had nothing to report.
    void viewerShowsThePictureOrSaysItIsMissing()
    {
        TF_Spxxgl_Pic2 viewer;
        ctx().gPicName = QStringLiteral("V1.jpg");
        viewer.show();
        QCOMPARE(m_prompter->texts(), QStringList{kPictureMissingText});
        QVERIFY(!viewer.hasImage());
        viewer.hide();
        pictures::saveImage(sample(), QStringLiteral("V1.jpg"));
        viewer.show();
        QVERIFY(viewer.hasImage());
        QVERIFY(viewer.imageLabel()->pixmap().width() > 0);
        QCOMPARE(m_prompter->texts().size(), 1);
    }

    // --- the editors' pictures -------------------------------------------------------------------------------

    void aPhotoLandsUnderTheSavedCodeOnly()
    {
        CameraInstalled camera(true, sample());
        insertGoods(QStringLiteral("OLD1"), QStringLiteral("已有商品"));
        // An 8 x 8 picture cannot be mistaken for the 40 x 30 camera frame, and its bytes are kept
        // to show that neither the photo nor the refused save touches it.
        pictures::saveImage(QImage(8, 8, QImage::Format_RGB32), QStringLiteral("OLD1.jpg"));
        const QByteArray oldBytes = bytesOf(pictures::goodsPicturePath(QStringLiteral("OLD1")));

        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        // The code in the box names another item while the photo is taken.
        fillNewItem(&editor, QStringLiteral("OLD1"), QStringLiteral("新商品"));
        mdtest::ScriptedDialogs dialogs;
        // The step is queued before the click, because the camera dialog opens and closes inside
        // btnCameraClick().
        dialogs.then(takePhoto);
        editor.btnCameraClick();
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxxgl_Pic"});
        QVERIFY(editor.hasPicture());
        QVERIFY(editor.pendingPicture().dropSource);
        QCOMPARE(bytesOf(pictures::goodsPicturePath(QStringLiteral("OLD1"))), oldBytes);
        // The save is refused (the code is taken): nothing is stored.
        editor.saveValue();
        QCOMPARE(m_prompter->lastText(), kGoodsCodeExistsText);
        QCOMPARE(bytesOf(pictures::goodsPicturePath(QStringLiteral("OLD1"))), oldBytes);
        // With a free code the photo is stored under it.
        mdtest::find<QLineEdit>(&editor, "edtSpbh")->setText(QStringLiteral("NEW1"));
        editor.saveValue();
        QCOMPARE(editor.lastSavedCode(), QStringLiteral("NEW1"));
        QVERIFY(isJpeg(pictures::goodsPicturePath(QStringLiteral("NEW1"))));
        QVERIFY(looksLike(pictures::goodsPicturePath(QStringLiteral("NEW1")), {5, 5}, Qt::red));
        // The complete folder is compared, which also shows that the scratch file of the photo is
        // gone after the save.
        QCOMPARE(pictureFiles(), (QStringList{"NEW1.jpg", "OLD1.jpg"}));
        // The editor is ready for the next item, without a picture.
        QVERIFY(!editor.hasPicture());
        QVERIFY(editor.pendingPicture().source.isEmpty());
        editor.reject();
    }

    void anAbandonedEditorDropsItsPhoto()
    {
        CameraInstalled camera(true, sample());
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        fillNewItem(&editor, QStringLiteral("NEW2"), QStringLiteral("放弃"));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then(takePhoto);
        editor.btnPhotoClick();
        // Until the save the photo exists only under the operator's scratch name. Rejecting the
        // editor deletes that file, and no goods row has been written.
        QCOMPARE(pictureFiles(), QStringList{pictures::scratchName() + QStringLiteral(".jpg")});
        editor.reject();
        QVERIFY(pictureFiles().isEmpty());
        QVERIFY(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_sn='NEW2'")) == 0);
    }

    void clearingAPhotoAsksFirst()
    {
        CameraInstalled camera(true, sample());
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        mdtest::ScriptedDialogs dialogs;
        dialogs.then(takePhoto);
        editor.btnPhotoClick();
        // The answer is scripted before the click, since the question is asked inside it. No keeps
        // the photo; Yes removes it from the editor and its scratch file from the folder.
        m_prompter->answer(PromptAnswer::No);
        editor.btnClearPicClick();
        QCOMPARE(m_prompter->lastText(), kPictureDeleteQuestion);
        QVERIFY(editor.hasPicture());
        m_prompter->answer(PromptAnswer::Yes);
        editor.btnClearPicClick();
        QVERIFY(!editor.hasPicture());
        QVERIFY(pictureFiles().isEmpty());
        editor.reject();
    }

    void aChosenFileIsStoredAtTheSave()
    {
        m_chosen = m_files.filePath(QStringLiteral("pic.gif"));
        QVERIFY(writeGif(sample(), m_chosen));
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        fillNewItem(&editor, QStringLiteral("NEW3"), QStringLiteral("图片商品"));
        editor.btnBrowseClick();
        QCOMPARE(mdtest::find<QLineEdit>(&editor, "edtPic")->text(), m_chosen);
        QVERIFY(editor.hasPicture());
        // Choosing a file only remembers its path. The conversion to JPEG and the copy into the
        // folder wait for the save, so giving up the entry would leave nothing to tidy.
        QVERIFY(pictureFiles().isEmpty());
        editor.saveValue();
        QVERIFY(isJpeg(pictures::goodsPicturePath(QStringLiteral("NEW3"))));
        QVERIFY(QFile::exists(m_chosen));  // the operator's own file stays
        editor.reject();
    }

    // gSeleMode names the item to edit before the show and carries its new code after the save.
    // The sizes tell the pictures apart: 8 x 8 is the old one and 40 x 30 the photo. At the end
    // M2.jpg alone remains, so both the old file and the scratch file are gone.
    void theModifyEditorStoresAPhotoUnderTheNewCode()
    {
        CameraInstalled camera(true, sample());
        insertGoods(QStringLiteral("M1"), QStringLiteral("旧"));
        pictures::saveImage(QImage(8, 8, QImage::Format_RGB32), QStringLiteral("M1.jpg"));
        TF_Spxxgl_Modi editor;
        ctx().gSeleMode = QStringLiteral("M1");
        editor.show();
        QVERIFY(editor.hasPicture());
        mdtest::ScriptedDialogs dialogs;
        dialogs.then(takePhoto);
        editor.btnCameraClick();
        // Until the save the stored picture is untouched.
        QCOMPARE(QImage(pictures::goodsPicturePath(QStringLiteral("M1"))).size(), QSize(8, 8));
        mdtest::find<QLineEdit>(&editor, "edtSpbh")->setText(QStringLiteral("M2"));
        editor.saveValue();
        QVERIFY(!editor.isVisible());
        QCOMPARE(ctx().gSeleMode, QStringLiteral("M2"));
        QCOMPARE(pictureFiles(), QStringList{"M2.jpg"});
        QCOMPARE(QImage(pictures::goodsPicturePath(QStringLiteral("M2"))).size(), QSize(40, 30));
    }

    // Here the file goes as soon as the question is answered with Yes, without waiting for a save.
    // The editor is rejected afterwards, and that does not bring the picture back.
    void theModifyEditorDeletesAStoredPictureAfterAsking()
    {
        insertGoods(QStringLiteral("M1"), QStringLiteral("旧"));
        pictures::saveImage(QImage(8, 8, QImage::Format_RGB32), QStringLiteral("M1.jpg"));
        TF_Spxxgl_Modi editor;
        ctx().gSeleMode = QStringLiteral("M1");
        editor.show();
        m_prompter->answer(PromptAnswer::Yes);
        editor.btnClearPicClick();
        QCOMPARE(m_prompter->texts(), QStringList{kPictureDeleteQuestion});
        QVERIFY(!pictures::hasPicture(QStringLiteral("M1")));
        QVERIFY(!editor.hasPicture());
        editor.reject();
    }
};

JXC_TEST_CLASS(PictureTest)
#include "tst_picture.moc"

/*
 * Keeps the goods pictures as JPEG files named after the goods code in the picture folder beside
 * the shared data, and draws an image into a label. Sources come in through savePic(), which
 * copies a real JPEG and encodes the rest, or through saveImage() for an image in memory. File
 * names are checked by isPlainFileName() before a path built from a code is written or removed.
 * Failed stores and renames throw AppError, while removals and loads do not.
 */
#include "masterdata/goods/picture.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace pictures {

namespace {

const QString kJpg = QStringLiteral(".jpg");

QString lowerSuffix(const QString &path) { return QFileInfo(path).suffix().toLower(); }

bool isJpegSuffix(const QString &suffix) { return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"); }

// mkpath() also succeeds when the folder is already there, so this can run before each store.
void ensureFolder()
{
    if (!QDir().mkpath(folder()))
        throw AppError(QStringLiteral("不能创建图片文件夹：%1").arg(folder()));
}

// The image on a white ground, without alpha: JPEG has no transparency.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return flat;
}

void writeJpeg(const QImage &image, const QString &target)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). When encoding
    // or writing fails, the throw leaves an earlier picture of that name unchanged.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("不能写入图片文件：%1").arg(target));
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(opaque(image)) || !file.commit())
        throw AppError(QStringLiteral("不能写入图片文件：%1").arg(target));
}

// Keeps the JPEG byte for byte, so storing it costs no quality through a second encoding. The
// source is read completely before the target is opened.
void copyBytes(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("不能读取图片文件：%1").arg(source));
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw AppError(QStringLiteral("不能写入图片文件：%1").arg(target));
}

} // namespace

QString folder() { return db::sharedFolder() + QStringLiteral("/picture"); }

QString pathOf(const QString &fileName) { return folder() + QLatin1Char('/') + fileName; }

QString goodsPicturePath(const QString &code) { return pathOf(code + kJpg); }

// Goods codes are free text and become file names. A code such as "a/b" would point into another
// folder, so separators of both kinds, the dot names and a NUL character are refused.
bool isPlainFileName(const QString &fileName)
{
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'))
        && !fileName.contains(QChar(0));
}

bool hasPicture(const QString &code)
{
    // An empty code is excluded first, as it would otherwise look for a file named just ".jpg".
    return !code.isEmpty() && isPlainFileName(code + kJpg) && QFileInfo::exists(goodsPicturePath(code));
}

bool isAcceptedSource(const QString &path)
{
    static const QStringList accepted{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                      QStringLiteral("gif"), QStringLiteral("png")};
    return accepted.contains(lowerSuffix(path));
}

bool canStore(const QString &path)
{
    if (!isAcceptedSource(path) || !QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    // canRead() does not decode the whole image, so a damaged file can pass here and still make
    // savePic() throw.
    return reader.canRead();
}

void savePic(const QString &sourcePath, const QString &targetFileName)
{
    if (!isPlainFileName(targetFileName))
        throw AppError(QStringLiteral("不能写入图片文件：%1").arg(pathOf(targetFileName)));
    if (!isAcceptedSource(sourcePath))
        throw AppError(QStringLiteral("图片文件的格式不能识别：%1").arg(sourcePath));
    QImageReader reader(sourcePath);
    // The format is told by the contents; a file named .jpg that holds
    // something else is encoded like any other picture.
    const QByteArray format = reader.format();
    // Decoded even when the bytes are merely copied below: a file that cannot be decoded is
    // refused before it can replace a stored picture.
    const QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("不能读取图片文件：%1").arg(sourcePath));
    ensureFolder();
    const QString target = pathOf(targetFileName);
    // The chosen file is already the stored one, so there is nothing to write.
    if (QFileInfo(sourcePath).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return;
    // Suffix and contents must both say JPEG for a plain copy. A PNG named .jpg is encoded, and so
    // is a JPEG named .png.
    if (isJpegSuffix(lowerSuffix(sourcePath)) && format == "jpeg")
        copyBytes(sourcePath, target);
    else
        writeJpeg(image, target);
}

void storeGoodsPicture(const QString &sourcePath, const QString &code) { savePic(sourcePath, code + kJpg); }

void saveImage(const QImage &image, const QString &fileName)
{
    if (image.isNull())
        throw AppError(QStringLiteral("没有可保存的图片！"));
    if (!isPlainFileName(fileName))
        throw AppError(QStringLiteral("不能写入图片文件：%1").arg(pathOf(fileName)));
    ensureFolder();
    writeJpeg(image, pathOf(fileName));
}

QString scratchName()
{
    // Hashing turns a login name, whatever characters it holds, into 16 hex digits that are valid
    // in a file name. The same operator gets the same scratch file each time, and different
    // operators get different ones.
    const QByteArray hash =
        QCryptographicHash::hash(ctx().gAdminName.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("~cam_") + QString::fromLatin1(hash);
}

QString scratchPath() { return pathOf(scratchName() + kJpg); }

void dropScratch()
{
    if (QFileInfo::exists(scratchPath()))
        QFile::remove(scratchPath());
}

bool removeGoodsPicture(const QString &code)
{
    // hasPicture() also turns away codes that are not plain file names, so the remove below stays
    // inside the picture folder.
    if (!hasPicture(code))
        return false;
    return QFile::remove(goodsPicturePath(code));
}

void removeGoodsPictures(const QStringList &codes)
{
    // Without the folder no code can have a picture, which saves a file lookup for each of a long
    // list.
    if (codes.isEmpty() || !QFileInfo(folder()).isDir())
        return;
    for (const QString &code : codes)
        removeGoodsPicture(code);
}

void renameGoodsPicture(const QString &oldCode, const QString &newCode)
{
    // An item without a picture is no error: a change of code then has nothing to move.
    if (oldCode == newCode || !hasPicture(oldCode))
        return;
    if (!isPlainFileName(newCode + kJpg))
        throw AppError(QStringLiteral("不能重命名图片文件：%1").arg(goodsPicturePath(oldCode)));
    const QString target = goodsPicturePath(newCode);
    if (QFileInfo::exists(target))
        QFile::remove(target);
    if (!QFile::rename(goodsPicturePath(oldCode), target))
        throw AppError(QStringLiteral("不能重命名图片文件：%1").arg(goodsPicturePath(oldCode)));
}

QImage loadImage(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    // A file that cannot be decoded gives a null image, as a missing one does, and showImage()
    // clears the label for it.
    QImageReader reader(path);
    return reader.read();
}

} // namespace pictures

void showImage(QLabel *label, const QImage &image)
{
    if (image.isNull()) {
        label->clear();
        return;
    }
    const QSize box = label->contentsRect().size();
    QImage shown = image;
    // Pictures are only ever shrunk. In a box of 200 x 100, one of 400 x 300 is shown as 133 x
    // 100, while one of 100 x 50 keeps its size.
    if (image.width() > box.width() || image.height() > box.height())
        shown = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(QPixmap::fromImage(shown));
}

} // namespace jxc::masterdata

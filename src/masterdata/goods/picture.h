// Goods pictures: one JPEG per goods item, picture/<goods code>.jpg in the
// shared folder (db::sharedFolder); the file name is the only link between an item and its
// picture. Here are the store routine the goods editors call after a save,
// the scratch file of a camera photo taken while an editor is open, the
// rename that follows a change of code and the removal that follows a delete.
// The viewer TF_Spxxgl_Pic2 sits in spxxglpic2.h.
//
// A stored picture is always a JPEG (quality 90, baseline, colour): a JPEG
// source (".jpg" or ".jpeg", any letter case) keeps its bytes, a BMP, GIF or
// PNG source is re-encoded.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace jxc::masterdata {

inline const QString kPictureMissingText = QStringLiteral("图片不存在！");
inline const QString kPictureDeleteQuestion = QStringLiteral("您确定要删除当前会员的照片吗？");
// The file filter of the editors' "浏览(&Y)".
inline const QString kPictureFileFilter = QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.png *.gif)");

namespace pictures {

// <shared folder>/picture (not created).
QString folder();
// <shared folder>/picture/<fileName>.
QString pathOf(const QString &fileName);
// The picture of a goods item: picture/<code>.jpg.
QString goodsPicturePath(const QString &code);
// Whether `fileName` names a file right in the picture folder: not empty,
// not "." or "..", without "/", "\\" or NUL. Codes come as typed, from the
// editors and from workbooks; one that is no such name has no picture.
bool isPlainFileName(const QString &fileName);
bool hasPicture(const QString &code);

// Whether a file's extension is one the store takes (.jpg .jpeg .bmp .gif
// .png, any case).
bool isAcceptedSource(const QString &path);
// Whether the file can be stored: an accepted extension and contents that
// the image readers can read. The editors test this before they save.
bool canStore(const QString &path);

// Stores the picture at `sourcePath` as picture/<targetFileName> (the
// folder is created when missing). Throws AppError when the source cannot be
// read or the target cannot be written (a target that is no plain file name
// included); nothing is left half-written.
void savePic(const QString &sourcePath, const QString &targetFileName);
// The same for a goods item: picture/<code>.jpg.
void storeGoodsPicture(const QString &sourcePath, const QString &code);
// Writes an image as picture/<fileName> in the store's JPEG encoding.
void saveImage(const QImage &image, const QString &fileName);

// The name (without ".jpg") under which the camera dialog keeps a photo
// taken in a goods editor until the editor saves: the logged-in operator's
// own, so two operators never share it.
QString scratchName();
QString scratchPath();  // picture/<scratchName()>.jpg
// Deletes the operator's scratch photo when there is one.
void dropScratch();

// Deletes picture/<code>.jpg when it exists; true when a file was deleted.
bool removeGoodsPicture(const QString &code);
// The same for many goods (nothing to look for without a picture folder).
void removeGoodsPictures(const QStringList &codes);
// After a change of code: picture/<old>.jpg becomes picture/<new>.jpg
// (replacing a stray file of that name). Nothing when there is no picture;
// AppError when the new code is no plain file name.
void renameGoodsPicture(const QString &oldCode, const QString &newCode);

// Loads a picture file for display (null image when unreadable).
QImage loadImage(const QString &path);

} // namespace pictures

// Shows an image scaled into a label, keeping its proportions.
void showImage(QLabel *label, const QImage &image);

} // namespace jxc::masterdata

/*
 * Shows one picture from disk in a label. The picture's name comes from ctx().gPicName, so the
 * caller has to set it before showing the dialog. The loaded image stays in m_image, and
 * resizeEvent draws from that copy instead of reading the file again.
 */
#include "masterdata/goods/spxxglpic2.h"

#include "masterdata/goods/picture.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/listwindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

TF_Spxxgl_Pic2::TF_Spxxgl_Pic2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_Pic2"));
    setWindowTitle(QStringLiteral("图片查看"));
    imgPic = new QLabel(this);
    imgPic->setObjectName(QStringLiteral("imgPic"));
    imgPic->setAlignment(Qt::AlignCenter);
    imgPic->setMinimumSize(420, 360);
    imgPic->setFrameShape(QFrame::StyledPanel);
    imgPic->setStyleSheet(QStringLiteral("background:#ffffff;"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnExit});
    auto *v = new QVBoxLayout(this);
    v->addWidget(imgPic, 1);
    v->addLayout(buttons);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Spxxgl_Pic2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; the
    // picture loaded before is kept then.
    if (event->spontaneous())
        return;
    // The old picture is dropped before the file test, so hasImage() is false when the new one is
    // missing.
    m_image = {};
    imgPic->clear();
    const QString name = ctx().gPicName;
    const QString path = pictures::pathOf(name);
    if (name.isEmpty() || !QFileInfo::exists(path)) {
        prompt().information(kPictureMissingText);
        return;
    }
    m_image = pictures::loadImage(path);
    showImage(imgPic, m_image);
}

void TF_Spxxgl_Pic2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showImage(imgPic, m_image);
}

} // namespace jxc::masterdata

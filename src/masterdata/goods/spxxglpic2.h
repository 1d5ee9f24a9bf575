// The goods picture viewer TF_Spxxgl_Pic2 ("图片查看"): shows the stored
// picture of the goods item named by ctx().gPicName (picture.h).
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace jxc::masterdata {

// The viewer: shows picture/<gPicName> ("<code>.jpg"), or says
// kPictureMissingText and stays empty.
class TF_Spxxgl_Pic2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic2(QWidget *parent = nullptr);
    QLabel *imageLabel() const { return imgPic; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QLabel *imgPic = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata

// The camera dialog TF_Spxxgl_Pic ("采集照片") of the goods editors and the
// camera behind it.
//
// The caller sets ctx().gPicName to the name (without ".jpg") the photo is
// kept under in the picture folder, shows the dialog modally, then reads
// ctx().gHandBack: the path of the picture the dialog showed or stored ('' for
// none), and clears both values. The goods editors pass their operator's
// scratch name (pictures::scratchName()) and store the photo under the goods
// code only when the item is saved.
//
// The camera is reached through CameraSource, so that tests (and machines
// without Qt Multimedia) supply their own: without a device the dialog says
// so, "拍照" stays disabled and the dialog can still be closed.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace jxc::masterdata {

inline const QString kCameraFailedText = QStringLiteral("不能拍照，请检查摄像头！");
inline const QString kNoCameraText = QStringLiteral("没有检测到摄像头，不能拍照。");

class CameraSource {
public:
    virtual ~CameraSource() = default;
    // A device is there to capture from.
    virtual bool isAvailable() const = 0;
    // The live view of the camera, owned by `parent`; nullptr for none.
    virtual QWidget *createView(QWidget *parent) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The frame the camera shows now; a null image when there is none.
    virtual QImage capture() = 0;
};

using CameraFactory = std::function<std::unique_ptr<CameraSource>()>;
// Replaces how the dialog gets its camera (an empty factory restores the
// system camera) and returns the previous factory.
CameraFactory setCameraFactory(CameraFactory factory);
// The camera the dialog uses: the installed factory's, else the system's
// (Qt Multimedia's default video input, when the program is built with it).
std::unique_ptr<CameraSource> createCameraSource();

class TF_Spxxgl_Pic : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic(QWidget *parent = nullptr);
    ~TF_Spxxgl_Pic() override;

    bool photoTaken() const { return m_taken; }
    bool cameraReady() const;
    QLabel *imageLabel() const { return imgPic; }
    QLabel *statusLabel() const { return lblStatus; }

public Q_SLOTS:
    void btnGetClick();   // "拍照"
    void btnSaveClick();  // "保存"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void formActivate();

    std::unique_ptr<CameraSource> m_camera;
    QWidget *m_view = nullptr;
    QHBoxLayout *m_row = nullptr;
    QImage m_photo;
    bool m_taken = false;
    QLabel *imgPic = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata

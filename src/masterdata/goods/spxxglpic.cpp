/*
 * Shows a live camera view beside a still picture and stores the still under the name given by the
 * caller. The dialog talks to a CameraSource, supplied by an installed factory or else chosen at
 * build time. Each showing resets the photo and creates a new source; capturing fills m_photo, and
 * saving writes it to the picture folder and hands its path back through the context. Closing
 * stops the camera, while the source object remains until the next showing or the destructor.
 */
#include "masterdata/goods/spxxglpic.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/goods/picture.h"
#include "masterdata/listwindow.h"
#include "ui/texttone.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#ifdef JXC_HAVE_MULTIMEDIA
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#endif

namespace jxc::masterdata {

namespace {

// No camera at all: the dialog says so and stays usable.
class NoCamera : public CameraSource {
public:
    // With this false, formActivate neither asks for a view nor starts the source, so the other
    // methods need no real work.
    bool isAvailable() const override { return false; }
    QWidget *createView(QWidget *) override { return nullptr; }
    void start() override {}
    void stop() override {}
    QImage capture() override { return {}; }
};

#ifdef JXC_HAVE_MULTIMEDIA
// The system's default video input through Qt Multimedia. The last frame the
// view received is kept, so a capture is the picture the operator sees.
class SystemCamera : public CameraSource {
public:
    bool isAvailable() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    QWidget *createView(QWidget *parent) override
    {
        auto *view = new QVideoWidget(parent);
        m_session.setVideoOutput(view);
        // The view is the context of the connection, so deleting the view ends the handler, which
        // writes into this source.
        QObject::connect(view->videoSink(), &QVideoSink::videoFrameChanged, view,
                         [this](const QVideoFrame &frame) { m_frame = frame; });
        return view;
    }

    void start() override
    {
        // Without a device no QCamera is created, which is why stop() tests the pointer.
        if (!isAvailable())
            return;
        m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
        m_session.setCamera(m_camera.get());
        m_camera->start();
    }

    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }

    // Until the first valid frame arrives this returns a null image, which btnGetClick reports as
    // a failure.
    QImage capture() override { return m_frame.isValid() ? m_frame.toImage() : QImage(); }

private:
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    QVideoFrame m_frame;
};
#endif

CameraFactory &factory()
{
    // Created empty on first use and returned by reference, so setCameraFactory can replace it in
    // place.
    static CameraFactory f;
    return f;
}

} // namespace

CameraFactory setCameraFactory(CameraFactory f)
{
    // The old factory is moved out before the new one is stored, so a caller can later put it
    // back.
    CameraFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

std::unique_ptr<CameraSource> createCameraSource()
{
    if (factory()) {
        // A factory that returns null falls through to the built-in choice, just as an empty one
        // does.
        if (std::unique_ptr<CameraSource> source = factory()())
            return source;
    }
#ifdef JXC_HAVE_MULTIMEDIA
    return std::make_unique<SystemCamera>();
#else
    return std::make_unique<NoCamera>();
#endif
}

TF_Spxxgl_Pic::TF_Spxxgl_Pic(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_Pic"));
    setWindowTitle(QStringLiteral("采集照片"));

    imgPic = new QLabel(this);
    imgPic->setObjectName(QStringLiteral("imgPic"));
    imgPic->setAlignment(Qt::AlignCenter);
    imgPic->setFixedSize(320, 240);
    imgPic->setFrameShape(QFrame::StyledPanel);
    imgPic->setStyleSheet(QStringLiteral("background:#ffffff;"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    setTextTone(lblStatus, TextTone::Warning);
    // The label has the size of the camera view because it takes the same place in the row when
    // there is no view.
    lblStatus->setFixedSize(320, 240);
    lblStatus->setFrameShape(QFrame::StyledPanel);

    btnGet = formButton(this, "btnGet", QStringLiteral("拍照"));
    btnSave = formButton(this, "btnSave", QStringLiteral("保存"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));

    m_row = new QHBoxLayout;
    m_row->setSpacing(12);
    m_row->addWidget(lblStatus);
    m_row->addWidget(imgPic);
    auto *buttons = dialogButtonRow({btnGet, btnSave, btnExit});
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 10);
    v->addLayout(m_row);
    v->addLayout(buttons);

    connect(btnGet, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnGetClick);
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Spxxgl_Pic::~TF_Spxxgl_Pic()
{
    // Covers a dialog destroyed without having passed through done().
    if (m_camera)
        m_camera->stop();
}

// The enabled state of the button doubles as the ready flag: formActivate clears it first and sets
// it after starting an available camera.
bool TF_Spxxgl_Pic::cameraReady() const { return m_camera && btnGet->isEnabled(); }

void TF_Spxxgl_Pic::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_Spxxgl_Pic::formActivate()
{
    // Dropping the earlier photo keeps btnSaveClick from storing it under the name of the next
    // item.
    m_photo = {};
    m_taken = false;
    imgPic->clear();
    const QString existing = pictures::pathOf(ctx().gPicName + QStringLiteral(".jpg"));
    if (!ctx().gPicName.isEmpty() && pictures::isPlainFileName(ctx().gPicName + QStringLiteral(".jpg"))
        && QFileInfo::exists(existing)) {
        // The path is handed back as soon as the picture is shown, so leaving without saving still
        // returns it. For the name "A1" this is the path of "A1.jpg", provided the file exists.
        ctx().gHandBack = existing;
        showImage(imgPic, pictures::loadImage(existing));
    }
    btnGet->setEnabled(false);

    // A fresh camera at every showing; it is released when the dialog closes.
    if (m_camera)
        m_camera->stop();
    // The view goes before its source is replaced, since a view's frame handler may write into
    // that source. On the first showing the pointer is null and the delete does nothing.
    delete m_view;
    m_view = nullptr;
    m_camera = createCameraSource();
    if (m_camera->isAvailable()) {
        m_view = m_camera->createView(this);
        // An available camera may offer no view; the blank label then fills the place and photos
        // can still be taken.
        if (m_view) {
            m_view->setFixedSize(320, 240);
            lblStatus->hide();
            m_row->insertWidget(0, m_view);
        } else {
            lblStatus->setText(QString());
            lblStatus->show();
        }
        m_camera->start();
        btnGet->setEnabled(true);
    } else {
        lblStatus->setText(kNoCameraText);
        lblStatus->show();
    }
}

void TF_Spxxgl_Pic::btnGetClick()
{
    const QImage frame = m_camera ? m_camera->capture() : QImage();
    // A failed capture returns before m_photo is touched, so a photo taken earlier in this showing
    // is kept.
    if (frame.isNull()) {
        prompt().information(kCameraFailedText);
        return;
    }
    m_photo = frame;
    m_taken = true;
    showImage(imgPic, m_photo);
}

void TF_Spxxgl_Pic::btnSaveClick()
{
    // Without a new photo or a name nothing is written, and gHandBack keeps what it held, such as
    // the existing picture's path. The dialog is accepted either way.
    if (m_taken && !ctx().gPicName.isEmpty()) {
        const QString fileName = ctx().gPicName + QStringLiteral(".jpg");
        pictures::saveImage(m_photo, fileName);
        ctx().gHandBack = pictures::pathOf(fileName);
    }
    accept();
}

void TF_Spxxgl_Pic::done(int result)
{
    // Both accept() and reject() end here, so the camera stops whichever way the dialog is closed.
    if (m_camera)
        m_camera->stop();
    QDialog::done(result);
}

} // namespace jxc::masterdata

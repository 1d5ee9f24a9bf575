/*
 * Shows a frameless product box whose picture is painted in code, with a link label laid over it.
 * A programmatic show centres the box, takes the address from helpHooks() and paints; a resize
 * paints again. Clicks reach the labels through the event filter, because a QLabel has no click
 * signal.
 */
#include "admin/about.h"

#include "admin/help.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {
// The dialog's fixed size, and also the picture's size while Image1 has no area.
constexpr int kWidth = 480;
constexpr int kHeight = 300;
const QString kLinkStyle = QStringLiteral("QLabel { color: %1; background: transparent; }");
} // namespace

TF_About::TF_About(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TF_About"));
    setWindowTitle(QStringLiteral("关于软件"));
    setFixedSize(kWidth, kHeight);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // Without the filter a click on the picture would not close the box, and a frameless window
    // has no close button.
    Image1->installEventFilter(this);
    lblUrl = new QLabel(panel);
    lblUrl->setObjectName(QStringLiteral("lblUrl"));
    lblUrl->setCursor(Qt::PointingHandCursor);
    lblUrl->setStyleSheet(kLinkStyle.arg(QStringLiteral("black")));
    lblUrl->installEventFilter(this);

    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(2, 2, 2, 2);
    pv->addWidget(Image1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(panel);
}

void TF_About::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_About::formActivate()
{
    // Subtracts the box's own centre from the screen's: in a 1920 by 1040 area at the origin,
    // (959, 519) less (239, 149) puts the corner at (720, 370).
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    const QString url = helpHooks().productUrl;
    lblUrl->setText(url);
    lblUrl->setToolTip(url);
    // Must come before paintPicture(), which centres the label by its width.
    lblUrl->adjustSize();
    paintPicture();
}

void TF_About::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    paintPicture();
}

// The picture: the product's name on a quiet background.
void TF_About::paintPicture()
{
    const QSize size = Image1->size().isEmpty() ? QSize(kWidth, kHeight) : Image1->size();
    QPixmap picture(size);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x2b, 0x57, 0x9a));
    g.setColorAt(1, QColor(0xe8, 0xf0, 0xfa));
    // A new QPixmap has undefined contents, so the gradient has to cover all of it.
    p.fillRect(picture.rect(), g);
    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 2.0);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, size.height() / 5, size.width(), size.height() / 4), Qt::AlignCenter,
               QStringLiteral("澄翊进销存管理系统"));
    QFont sub = font();
    sub.setPointSizeF(sub.pointSizeF() * 1.1);
    p.setFont(sub);
    p.setPen(QColor(0x1a, 0x2a, 0x40));
    p.drawText(QRect(0, size.height() / 2, size.width(), 24), Qt::AlignCenter,
               QStringLiteral("采购 · 销售 · 库存 · 生产 · 往来帐"));
    p.drawText(QRect(0, size.height() - 64, size.width(), 20), Qt::AlignCenter, QStringLiteral("澄翊软件 版权所有"));
    // Painting must be finished before the pixmap is handed to the label.
    p.end();
    Image1->setPixmap(picture);
    lblUrl->move((size.width() - lblUrl->width()) / 2 + 2, size.height() - 36);
    // Both labels are children of the same panel, so raising the link keeps it above the picture
    // and able to receive the mouse.
    lblUrl->raise();
}

void TF_About::Image1Click() { accept(); }

bool TF_About::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblUrl) {
        if (event->type() == QEvent::Enter)
            lblUrl->setStyleSheet(kLinkStyle.arg(QStringLiteral("red")));
        else if (event->type() == QEvent::Leave)
            lblUrl->setStyleSheet(kLinkStyle.arg(QStringLiteral("black")));
        else if (event->type() == QEvent::MouseButtonRelease) {
            openProductUrl();
            // Returning true stops the event here, so QLabel does not handle the release as well.
            return true;
        }
    } else if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace jxc::admin

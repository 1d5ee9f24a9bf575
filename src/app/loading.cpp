/*
 * Shows a painted start-up window and closes it by timer. Showing it centres it and calls
 * formActivate(), which sets step 1 and starts the one-second timer; each tick then moves the step
 * and the text on, and the third accepts the dialog. The steps only pace the text: no loading work
 * is done here.
 */
#include "app/loading.h"

#include "app/productinfo.h"
#include "app/shellicons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace jxc {

TF_Loading::TF_Loading(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Loading"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(700, 323);

    lMsg = new QLabel(this);
    lMsg->setObjectName(QStringLiteral("lMsg"));
    lMsg->setGeometry(40, 262, 620, 28);
    lMsg->setStyleSheet(QStringLiteral("color:#ffffff; font-size:15px;"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TF_Loading::timer1Timer);
}

QString TF_Loading::message() const { return lMsg->text(); }

void TF_Loading::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising; running
    // on would start the steps again.
    if (event->spontaneous())
        return;
    // rect() starts at 0,0, so its centre is half the window's size: on an available area of 1920
    // x 1040 at the origin, 959,519 minus 349,161 puts the corner at 610,358.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    formActivate();
}

void TF_Loading::formActivate()
{
    setWindowTitle(productInfo().gProductShortName + kProductTitle);
    setMessage(QStringLiteral("正在装载系统......"));
    // Set before the timer starts, because a tick at step 0 matches no branch and the window would
    // never close.
    m_loadingStep = 1;
    Timer1->start();
}

void TF_Loading::timer1Timer()
{
    // One step per tick, tested in this order.
    if (m_loadingStep == 3) {
        Timer1->stop();
        accept();
    } else if (m_loadingStep == 2) {
        setMessage(QStringLiteral("系统即将启动......"));
        m_loadingStep = 3;
    } else if (m_loadingStep == 1) {
        setMessage(QStringLiteral("正在设置环境参数......"));
        m_loadingStep = 2;
    }
}

void TF_Loading::setMessage(const QString &text)
{
    lMsg->setText(text);
    Q_EMIT messageChanged(text);
}

void TF_Loading::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, width(), height());
    grad.setColorAt(0, QColor(0x1f, 0x5f, 0xbf));
    grad.setColorAt(1, QColor(0x0e, 0x2f, 0x66));
    g.fillRect(rect(), grad);

    // A few soft rings for depth.
    g.setPen(QPen(QColor(255, 255, 255, 28), 26));
    // The centre lies at 610,70 in the 700 pixel wide window, so with a radius of 150 the ring
    // runs past the top and right edges and is clipped there.
    g.drawEllipse(QPointF(width() - 90, 70), 150, 150);
    g.setPen(QPen(QColor(255, 255, 255, 18), 16));
    g.drawEllipse(QPointF(width() - 40, height() + 10), 120, 120);

    paintGlyph(g, Glyph::Stock, QRectF(40, 58, 88, 88), Qt::white);

    const ProductInfo &info = productInfo();
    QFont title = font();
    title.setPixelSize(40);
    title.setBold(true);
    g.setFont(title);
    g.setPen(Qt::white);
    g.drawText(QRectF(150, 60, width() - 170, 56), Qt::AlignLeft | Qt::AlignVCenter,
               info.gProductShortName + kProductTitle);
    QFont sub = font();
    sub.setPixelSize(18);
    g.setFont(sub);
    g.setPen(QColor(255, 255, 255, 210));
    g.drawText(QRectF(152, 118, width() - 170, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("采购 · 销售 · 库存 · 生产 · 往来帐款"));
    g.setPen(QColor(255, 255, 255, 60));
    // The line at 246 and the version text from 292 to 314 leave the band between them free for
    // lMsg, which spans 262 to 290.
    g.drawLine(QPointF(40, 246), QPointF(width() - 40, 246));
    QFont small = font();
    small.setPixelSize(13);
    g.setFont(small);
    g.setPen(QColor(255, 255, 255, 170));
    g.drawText(QRectF(40, 292, width() - 80, 22), Qt::AlignRight | Qt::AlignVCenter,
               info.gProductCompany + QStringLiteral("  版本 ") + info.gProductVersion);
}

} // namespace jxc

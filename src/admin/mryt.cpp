/*
 * Shows one hint at a time beside a drawn bulb and lets the operator page through the hints. The
 * window has no rule of its own about which hint comes next: the paging buttons ask m_logic to
 * move, and showHint then copies its current text into the label. Opening runs formActivate, which
 * reads the start-up setting and picks the hint; closing goes through done, which stores the
 * checkbox.
 */
#include "admin/mryt.h"

#include "core/base/context.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

constexpr int kHintWidth = 290;

// The picture beside the hint: a lit bulb.
QPixmap bulbPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The coordinates below belong to a 64 by 64 canvas and are scaled to the size asked for: size
    // 64 gives s = 1, size 32 gives 0.5.
    const qreal s = size / 64.0;
    p.scale(s, s);
    QRadialGradient glow(32, 24, 22);
    glow.setColorAt(0, QColor(0xff, 0xf4, 0xb0));
    glow.setColorAt(1, QColor(0xf5, 0xb7, 0x2a));
    QPainterPath bulb;
    bulb.addEllipse(QPointF(32, 24), 17, 17);
    QPainterPath neck;
    neck.moveTo(23, 34);
    neck.lineTo(41, 34);
    neck.lineTo(39, 44);
    neck.lineTo(25, 44);
    neck.closeSubpath();
    p.setPen(QPen(QColor(0xb9, 0x7d, 0x0c), 1.5));
    p.setBrush(glow);
    // united merges circle and neck into one outline, so no pen line crosses the bulb where the
    // two overlap.
    p.drawPath(bulb.united(neck));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7a, 0x82, 0x8f));
    // Three bars form the base. Their tops lie at 45.5, 50 and 54.5, and each is 3.5 high, which
    // leaves gaps of one unit.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(24.5, 45.5 + i * 4.5, 15, 3.5), 1.5, 1.5);
    p.setBrush(QColor(0x5a, 0x61, 0x6c));
    p.drawEllipse(QPointF(32, 59), 4, 2.5);
    p.setPen(QPen(QColor(0xf5, 0xb7, 0x2a), 2, Qt::SolidLine, Qt::RoundCap));
    for (const QLineF &ray : {QLineF(32, 1, 32, 4), QLineF(8, 10, 11, 12.5), QLineF(56, 10, 53, 12.5),
                              QLineF(4, 26, 8, 26), QLineF(60, 26, 56, 26)})
        p.drawLine(ray);
    return pm;
}

} // namespace

TF_Mryt::TF_Mryt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Mryt"));
    setWindowTitle(QStringLiteral("每日一贴"));

    imgTip = new QLabel(this);
    imgTip->setObjectName(QStringLiteral("imgTip"));
    imgTip->setPixmap(bulbPicture(64));
    imgTip->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *group = new QGroupBox(QStringLiteral("操作提示"), this);
    lTip = new QLabel(group);
    lTip->setObjectName(QStringLiteral("lTip"));
    lTip->setWordWrap(true);
    lTip->setFixedWidth(kHintWidth);
    lTip->setMinimumHeight(110);
    lTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text shows a hint exactly as stored; the label's default would guess the format and
    // could take tags in a hint for markup.
    lTip->setTextFormat(Qt::PlainText);
    auto *gv = new QVBoxLayout(group);
    gv->addWidget(lTip);

    auto *top = new QHBoxLayout;
    top->addWidget(imgTip);
    top->addWidget(group, 1);

    chkShow = new QCheckBox(QStringLiteral("启动时显示"), this);
    chkShow->setObjectName(QStringLiteral("chkShow"));
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnPrev = button("btnPrev", "上一贴");
    btnNext = button("btnNext", "下一贴");
    btnExit = button("btnExit", "退出");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkShow);
    buttons->addStretch();
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnExit);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(btnPrev, &QPushButton::clicked, this, &TF_Mryt::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TF_Mryt::btnNextClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Mryt::btnExitClick);
}

QString TF_Mryt::hintText() const { return lTip->text(); }

void TF_Mryt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window sends a spontaneous event. Acting on it would pick the hint
    // again and reset a checkbox the operator has just changed.
    if (!event->spontaneous())
        formActivate();
}

void TF_Mryt::formActivate()
{
    chkShow->setChecked(MrytLogic::showAtStartup(ctx().param(QStringLiteral("cs_mryt"))));
    // activate must run before showHint, which only reads the text that the logic already holds.
    m_logic.activate();
    showHint();
}

void TF_Mryt::showHint() { lTip->setText(m_logic.currentText()); }

void TF_Mryt::btnNextClick()
{
    m_logic.next();
    showHint();
}

void TF_Mryt::btnPrevClick()
{
    m_logic.previous();
    showHint();
}

void TF_Mryt::btnExitClick() { reject(); }

void TF_Mryt::done(int result)
{
    // On a window that was not showing, the checkbox may not yet reflect the setting, so it is not
    // stored. The test has to come before QDialog::done, which hides the window.
    if (isVisible())
        MrytLogic::storeShowAtStartup(chkShow->isChecked());
    QDialog::done(result);
}

void showTipOfDay(QWidget *parent)
{
    // The QPointer turns null when a parent deletes the window, so the next call builds a new one
    // instead of using a dangling pointer. As long as the window lives, it keeps the parent from
    // the call that created it.
    static QPointer<TF_Mryt> window;
    if (!window)
        window = new TF_Mryt(parent);
    window->exec();
}

} // namespace jxc::admin

/*
 * Colours a widget's text through its style sheet and keeps the colour in step with the
 * application palette. setTextTone finds the keeper object among the widget's children or makes
 * one; the keeper builds the sheet from toneColor, at once and again from its event filter. As a
 * child of the widget, the keeper is deleted with it.
 */
#include "ui/texttone.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace jxc {

namespace {

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Re-applies a tone when the skin (the application palette) changes.
class ToneKeeper : public QObject {
public:
    ToneKeeper(QWidget *widget, TextTone tone, const QString &extraCss)
        : QObject(widget), m_widget(widget), m_tone(tone), m_extra(extraCss)
    {
        apply();
        widget->installEventFilter(this);
    }
    void set(TextTone tone, const QString &extraCss)
    {
        m_tone = tone;
        m_extra = extraCss;
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A change of skin while the program runs, and every showing (a skin
        // put on while the window was closed).
        if (watched == m_widget
            && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::Show))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        // The application's palette is read, not the widget's own, which this sheet changes. Any
        // other sheet on the widget is replaced whole, so further rules must come in as m_extra.
        const QString sheet =
            QStringLiteral("color:%1;%2").arg(toneColor(m_tone, QApplication::palette(m_widget)).name(), m_extra);
        if (m_widget->styleSheet() != sheet)
            m_widget->setStyleSheet(sheet);
    }
    QWidget *m_widget;
    TextTone m_tone;
    QString m_extra;
};

} // namespace

QColor toneColor(TextTone tone, const QPalette &palette)
{
    const QColor background = palette.color(QPalette::Window);
    const bool dark = background.lightnessF() < 0.5;
    switch (tone) {
    case TextTone::Hint:
        return mix(palette.color(QPalette::WindowText), background, 0.3);
    case TextTone::Caption:
        return dark ? QColor(0x8c, 0xbc, 0xff) : QColor(0x1f, 0x4a, 0x8c);
    case TextTone::Warning:
        return dark ? QColor(0xff, 0x7a, 0x7a) : QColor(0xc0, 0x00, 0x00);
    }
    return palette.color(QPalette::WindowText);
}

void setTextTone(QWidget *widget, TextTone tone, const QString &extraCss)
{
    if (!widget)
        return;
    // Two keepers would overwrite each other's sheet at each showing, so one that exists is
    // changed instead.
    for (QObject *child : widget->children()) {
        if (auto *keeper = dynamic_cast<ToneKeeper *>(child)) {
            keeper->set(tone, extraCss);
            return;
        }
    }
    new ToneKeeper(widget, tone, extraCss);
}

} // namespace jxc

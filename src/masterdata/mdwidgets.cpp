#include "masterdata/mdcommon.h"

#include "ui/datagrid.h"
#include "ui/keyentry.h"

#include <QDialog>
#include <QPainter>
#include <QWidget>

namespace jxc::masterdata {

namespace {

DialogRunner &dialogRunner()
{
    static DialogRunner runner;
    return runner;
}

} // namespace

int runDialog(QDialog *dialog)
{
    if (const DialogRunner &runner = dialogRunner())
        return runner(dialog);
    return dialog->exec();
}

DialogRunner setDialogRunner(DialogRunner runner)
{
    DialogRunner previous = std::move(dialogRunner());
    dialogRunner() = std::move(runner);
    return previous;
}

void enterMovesFocus(QWidget *form)
{
    // Enter follows the tab order, and the tab order follows the form as it reads.
    orderTabsByPosition(form);
    enterMovesToNextField(form);
}

FormCaption::FormCaption(const QString &text, const QString &reference, QWidget *parent)
    : QLabel(text, parent), m_reference(reference)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool FormCaption::isSpread() const { return text().contains(QStringLiteral("  ")); }

QSize FormCaption::sizeHint() const
{
    const QSize natural = QLabel::sizeHint();
    if (!isSpread())
        return natural;
    return {fontMetrics().horizontalAdvance(m_reference) + contentsMargins().left() + contentsMargins().right(),
            natural.height()};
}

void FormCaption::paintEvent(QPaintEvent *event)
{
    if (!isSpread()) {
        QLabel::paintEvent(event);
        return;
    }
    QStringList glyphs;
    for (const QChar c : text()) {
        if (!c.isSpace())
            glyphs << QString(c);
    }
    const QFontMetrics fm = fontMetrics();
    int inked = 0;
    for (const QString &g : std::as_const(glyphs))
        inked += fm.horizontalAdvance(g);
    const int span = fm.horizontalAdvance(m_reference);
    const double gap = glyphs.size() > 1 ? double(span - inked) / double(glyphs.size() - 1) : 0.0;
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    double x = r.right() + 1 - span;
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    for (const QString &g : std::as_const(glyphs)) {
        p.drawText(QPointF(x, baseline), g);
        x += fm.horizontalAdvance(g) + gap;
    }
}

bool selectGridRow(DataGrid *grid, const QString &field, const QString &value)
{
    const int rows = grid->rowCount();
    for (int r = 0; r < rows; ++r) {
        if (grid->text(r, field) == value) {
            grid->setCurrentRow(r);
            return true;
        }
    }
    return false;
}

} // namespace jxc::masterdata

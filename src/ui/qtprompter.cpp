#include "ui/qtprompter.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

namespace jxc {

QWidget *promptParent()
{
    // The window the operator works in: the modal one in front (a lock
    // screen, a dialog run by exec) before whatever window is active.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int titleWidth(const QString &title)
{
    // The title bar's text in the application's bold font, its icon and its
    // buttons (close, and the room a window manager keeps beside them).
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int iconAndButtons = 120;
    return QFontMetrics(font).horizontalAdvance(title) + iconAndButtons;
}

void fitTitle(QMessageBox &box)
{
    // A short text makes a narrow box whose title bar cuts the title ("系…示"):
    // a row across the box's grid keeps it wide enough for the whole title.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(titleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

namespace {
QMessageBox::Icon toIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

int runBox(const QString &text, const QString &title, PromptIcon icon, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(toIcon(icon), title, text, buttons, promptParent());
    box.setDefaultButton(defaultButton);
    fitTitle(box);
    if (box.button(QMessageBox::Yes))
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    if (box.button(QMessageBox::No))
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    if (box.button(QMessageBox::Cancel))
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    if (box.button(QMessageBox::Ok))
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    return box.exec();
}
} // namespace

void QtPrompter::information(const QString &text, const QString &title, PromptIcon icon)
{
    runBox(text, title, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompter::question(const QString &text, const QString &title, PromptIcon icon)
{
    return runBox(text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

PromptAnswer QtPrompter::questionYesNoCancel(const QString &text, const QString &title, PromptIcon icon)
{
    const int r = runBox(text, title, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         QMessageBox::Yes);
    if (r == QMessageBox::Yes)
        return PromptAnswer::Yes;
    if (r == QMessageBox::No)
        return PromptAnswer::No;
    return PromptAnswer::Cancel;
}

void QtPrompter::errorBox(const QString &text, const QString &title)
{
    runBox(text, title, PromptIcon::None, QMessageBox::Ok, QMessageBox::Ok);
}

std::optional<QString> QtPrompter::password(const QString &text, const QString &title)
{
    QInputDialog dialog(promptParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace jxc

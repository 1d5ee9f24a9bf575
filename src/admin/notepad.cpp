/*
 * A rich-text note window backed by one file: formActivate loads it when the window opens, and
 * formClose writes it back when the window is left. Buttons and pickers change the format at the
 * cursor, and the editor reports its format back to showFormat, which sets the pickers. That would
 * make a loop, so m_syncing makes the pickers' handlers return early while showFormat sets them.
 * m_loaded says that the editor holds a note which still has to be saved.
 */
#include "admin/notepad.h"

#include "admin/rtftext.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

// shape is a plain function pointer, so only lambdas without captures can be passed. It alters a
// copy of the button's font, and the letter on the button then shows the style it stands for.
QToolButton *styleButton(QWidget *parent, const char *name, const QString &text, const QString &tip,
                         void (*shape)(QFont &))
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    QFont f = b->font();
    shape(f);
    b->setFont(f);
    b->setFixedSize(28, 26);
    return b;
}

QIcon swatch(const QColor &color)
{
    QPixmap p(16, 12);
    p.fill(color);
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    // With a one-pixel pen, drawRect paints its right and bottom lines one pixel beyond the given
    // size. The 16 by 12 rectangle is therefore shrunk to 15 by 11, which keeps the frame inside
    // the pixmap.
    painter.drawRect(p.rect().adjusted(0, 0, -1, -1));
    return QIcon(p);
}

} // namespace

// Black must stay first, because formActivate selects index 0 to go with black typing. showFormat
// looks entries up by colour value, so two entries with the same value could not be told apart.
const QList<QPair<QString, QColor>> &TF_Bqjl::noteColors()
{
    static const QList<QPair<QString, QColor>> colors{
        {QStringLiteral("黑色"), QColor(0x00, 0x00, 0x00)},   {QStringLiteral("褐红色"), QColor(0x80, 0x00, 0x00)},
        {QStringLiteral("绿色"), QColor(0x00, 0x80, 0x00)},   {QStringLiteral("橄榄色"), QColor(0x80, 0x80, 0x00)},
        {QStringLiteral("深蓝色"), QColor(0x00, 0x00, 0x80)}, {QStringLiteral("紫色"), QColor(0x80, 0x00, 0x80)},
        {QStringLiteral("蓝绿色"), QColor(0x00, 0x80, 0x80)}, {QStringLiteral("灰色"), QColor(0x80, 0x80, 0x80)},
        {QStringLiteral("银色"), QColor(0xc0, 0xc0, 0xc0)},   {QStringLiteral("红色"), QColor(0xff, 0x00, 0x00)},
        {QStringLiteral("酸橙色"), QColor(0x00, 0xff, 0x00)}, {QStringLiteral("黄色"), QColor(0xff, 0xff, 0x00)},
        {QStringLiteral("蓝色"), QColor(0x00, 0x00, 0xff)},   {QStringLiteral("紫红色"), QColor(0xff, 0x00, 0xff)},
        {QStringLiteral("浅绿色"), QColor(0x00, 0xff, 0xff)}, {QStringLiteral("白色"), QColor(0xff, 0xff, 0xff)},
    };
    return colors;
}

TF_Bqjl::TF_Bqjl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Bqjl"));
    setWindowTitle(QStringLiteral("便签记录"));

    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    btnSearch = new QPushButton(QStringLiteral("查找(F5)"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Enter in the search field already searches through returnPressed. As an auto-default button
    // this one could be pressed by the same key, and the search would run twice.
    btnSearch->setAutoDefault(false);

    btnClock = new QToolButton(this);
    btnClock->setObjectName(QStringLiteral("btnClock"));
    btnClock->setText(QStringLiteral("时间"));
    btnClock->setToolTip(QStringLiteral("在便签开头插入当前日期和时间"));
    btnClock->setFixedHeight(26);
    btnJc = styleButton(this, "btnJc", QStringLiteral("B"), QStringLiteral("粗体"), [](QFont &f) { f.setBold(true); });
    btnXt = styleButton(this, "btnXt", QStringLiteral("I"), QStringLiteral("斜体"), [](QFont &f) { f.setItalic(true); });
    btnXhx = styleButton(this, "btnXhx", QStringLiteral("U"), QStringLiteral("下划线"),
                         [](QFont &f) { f.setUnderline(true); });
    fontName = new QFontComboBox(this);
    fontName->setObjectName(QStringLiteral("fontName"));
    fontName->setMaximumWidth(200);
    fontSize = new QSpinBox(this);
    fontSize->setObjectName(QStringLiteral("fontSize"));
    fontSize->setRange(8, 18);
    fontSize->setValue(kNoteDefaultSize);
    fontColor = new QComboBox(this);
    fontColor->setObjectName(QStringLiteral("fontColor"));
    // The colour itself is stored as the item's data: fontColorChange reads it from there, and
    // showFormat searches for it. The name is only for display.
    for (const auto &[name, color] : noteColors())
        fontColor->addItem(swatch(color), name, color);

    reNote = new QTextEdit(this);
    reNote->setObjectName(QStringLiteral("reNote"));
    reNote->setAcceptRichText(true);
    reNote->setLineWrapMode(QTextEdit::NoWrap);
    reNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("请输入要查找的文字信息："), this));
    searchRow->addWidget(edtSearch, 1);
    searchRow->addWidget(btnSearch);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(btnClock);
    formatRow->addSpacing(8);
    formatRow->addWidget(btnJc);
    formatRow->addWidget(btnXt);
    formatRow->addWidget(btnXhx);
    formatRow->addSpacing(8);
    formatRow->addWidget(new QLabel(QStringLiteral("字体"), this));
    formatRow->addWidget(fontName);
    formatRow->addWidget(new QLabel(QStringLiteral("大小"), this));
    formatRow->addWidget(fontSize);
    formatRow->addWidget(fontColor);
    formatRow->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addLayout(searchRow);
    v->addLayout(formatRow);
    v->addWidget(reNote, 1);
    resize(680, 480);

    // The signals are connected after the pickers are filled. Adding the first colour and setting
    // the size emit change signals, which would otherwise reach the handlers before reNote exists.
    connect(btnSearch, &QPushButton::clicked, this, &TF_Bqjl::btnSearchClick);
    connect(edtSearch, &QLineEdit::returnPressed, this, &TF_Bqjl::btnSearchClick);
    connect(btnClock, &QToolButton::clicked, this, &TF_Bqjl::btnClockClick);
    connect(btnJc, &QToolButton::clicked, this, &TF_Bqjl::btnJcClick);
    connect(btnXt, &QToolButton::clicked, this, &TF_Bqjl::btnXtClick);
    connect(btnXhx, &QToolButton::clicked, this, &TF_Bqjl::btnXhxClick);
    connect(fontName, &QFontComboBox::currentFontChanged, this, &TF_Bqjl::fontNameChange);
    connect(fontSize, &QSpinBox::valueChanged, this, &TF_Bqjl::fontSizeChange);
    connect(fontColor, &QComboBox::currentIndexChanged, this, &TF_Bqjl::fontColorChange);
    connect(reNote, &QTextEdit::currentCharFormatChanged, this, &TF_Bqjl::showFormat);
}

// An empty m_path stands for the usual notes file. Loading and saving both ask here, so they use
// the same file as long as m_path does not change in between.
QString TF_Bqjl::notesPath() const { return m_path.isEmpty() ? notesFilePath() : m_path; }

void TF_Bqjl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window arrives as a spontaneous event. Loading the file again then
    // would throw away typing that is not yet saved.
    if (!event->spontaneous())
        formActivate();
}

void TF_Bqjl::formActivate()
{
    m_syncing = true;
    reNote->clear();
    QFont base(screenFontFamily(kNoteDefaultFont));
    base.setPointSize(kNoteDefaultSize);
    // The document's default font covers text that names no font of its own, while the typing
    // format set below gives newly typed text its own family, size and colour.
    reNote->document()->setDefaultFont(base);
    fontSize->setValue(kNoteDefaultSize);
    fontName->setCurrentFont(base);
    fontColor->setCurrentIndex(0);
    QTextCharFormat typing;
    typing.setFontFamilies(QStringList{base.family()});
    typing.setFontPointSize(kNoteDefaultSize);
    typing.setForeground(Qt::black);
    reNote->setCurrentCharFormat(typing);
    loadNotes(reNote->document(), notesPath());
    // Puts the cursor at position 0, which is also where a search starts if the operator has not
    // moved it.
    reNote->moveCursor(QTextCursor::Start);
    edtSearch->clear();
    m_syncing = false;
    // Raised last, so a load that ends in an exception does not raise it, and formClose does not
    // then write a half-filled editor over the file.
    m_loaded = true;
}

void TF_Bqjl::formClose()
{
    if (!m_loaded)
        return;
    // Lowered before the attempt, so a second call of done neither saves again nor repeats the
    // message about a failed save.
    m_loaded = false;
    try {
        saveNotes(*reNote->document(), notesPath());
    } catch (const AppError &e) {
        // An AppError goes no further than this message, so done still goes on to close the
        // window.
        prompt().information(e.text(), kTitleSystem, PromptIcon::Warning);
    }
}

// QDialog's accept and reject both end in done, and its close box goes through reject, so this one
// override saves the note for all of them.
void TF_Bqjl::done(int result)
{
    formClose();
    QDialog::done(result);
}

void TF_Bqjl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnSearchClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Bqjl::btnSearchClick()
{
    const QString needle = edtSearch->text().trimmed();
    if (needle.isEmpty())
        return;
    QTextCursor cursor = reNote->textCursor();
    // toPlainText turns a paragraph break into a single newline, so in running text an offset in
    // the string is also a cursor position.
    const int at = findInText(reNote->document()->toPlainText(), needle, cursor.position());
    if (at < 0) {
        // Without a match the old selection is dropped, but the cursor stays where it was.
        cursor.clearSelection();
    } else {
        // The first call sets the anchor and the second extends the selection. A match at 10 for a
        // needle of three characters selects 10 to 13 and leaves the cursor at 13, where the next
        // search starts.
        cursor.setPosition(at);
        cursor.setPosition(at + int(needle.size()), QTextCursor::KeepAnchor);
    }
    reNote->setTextCursor(cursor);
    reNote->setFocus();
}

void TF_Bqjl::btnClockClick() { insertStamp(reNote->document(), QDateTime::currentDateTime()); }

// Merging leaves properties that the returned format does not name as they are. With a selection
// it changes the selected text, otherwise what is typed next.
void TF_Bqjl::toggle(NoteStyle style) { reNote->mergeCurrentCharFormat(styleToggle(reNote->textCursor(), style)); }

void TF_Bqjl::btnJcClick() { toggle(NoteStyle::Bold); }
void TF_Bqjl::btnXtClick() { toggle(NoteStyle::Italic); }
void TF_Bqjl::btnXhxClick() { toggle(NoteStyle::Underline); }

void TF_Bqjl::fontNameChange()
{
    if (m_syncing)
        return;
    // The new format holds the family alone, so merging it into a selection of mixed sizes and
    // colours keeps those. The size and colour handlers work the same way.
    QTextCharFormat f;
    f.setFontFamilies(QStringList{fontName->currentFont().family()});
    reNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::fontSizeChange()
{
    if (m_syncing)
        return;
    QTextCharFormat f;
    f.setFontPointSize(fontSize->value());
    reNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::fontColorChange()
{
    if (m_syncing)
        return;
    QTextCharFormat f;
    f.setForeground(fontColor->currentData().value<QColor>());
    reNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::showFormat(const QTextCharFormat &format)
{
    // Without the flag, the pickers' handlers would merge the displayed value back into the note.
    // The size box stops at 18, so merely placing the cursor in 24-point text would set the size
    // to 18.
    m_syncing = true;
    const QFont font = format.font();
    if (!font.family().isEmpty())
        fontName->setCurrentFont(font);
    // A size of 0 means the format names none, and the box keeps its last value. Fractions are
    // rounded for display only: 10.5 shows as 11.
    if (format.fontPointSize() > 0)
        fontSize->setValue(qRound(format.fontPointSize()));
    // Text without a colour of its own shows black.
    const QColor color = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : QColor(Qt::black);
    // A colour outside the list gives -1, and the picker then keeps its former entry while the
    // text keeps its colour.
    const int i = fontColor->findData(color);
    if (i >= 0)
        fontColor->setCurrentIndex(i);
    m_syncing = false;
}

} // namespace jxc::admin

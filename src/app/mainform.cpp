/*
 * Builds the main window from the navigation tables and runs the session around it. The
 * constructor registers the module windows, creates the timers, builds the widgets and shows
 * module 1; startUp then runs the login while the window is still hidden. Clicks travel by object
 * name through onNavButton to the window registry, and the build functions fill m_buttons, the map
 * that layoutPanel, showModule and the keyboard code rely on later. After a login, a short timer
 * opens the greeting windows, and each activation of the window reads the parameters again and
 * adjusts title, tiles and backup timer. Closing asks first, then logs, backs up if set so, and
 * ends the program.
 */
#include "app/mainform.h"

#include "ui/desktopopener.h"
#include "app/login.h"
#include "app/navigation.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "app/shellicons.h"
#include "app/xtsd.h"
#include "core/sets/backup.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QFrame>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace jxc {

namespace {

// Wait between a successful login and Timer1Timer, which shows the tip of the day and opens
// TF_Kcbj.
constexpr int kAfterLoginDelayMs = 200;
// 64 bits wide so that hours times this value cannot overflow an int: 597 hours are already
// 2,149,200,000 ms, above INT_MAX (2,147,483,647).
constexpr qint64 kHourMs = 3600 * 1000;
// The function tiles stand in at most four columns; a narrower window
// (down to 1024 pixels wide) puts them in fewer, and a lower one scrolls.
constexpr int kTileColumns = 4;
// Lower bound of tileColumnsFor. Two columns need 2 * 176 + 14 + 2 * 22 = 410 pixels; in a
// narrower panel the scroll area scrolls sideways instead of dropping to one column.
constexpr int kMinTileColumns = 2;
// Used both for the fixed size of a tile and for the column count in tileColumnsFor, so the two
// agree when it is changed.
constexpr int kTileWidth = 176;
constexpr int kTileSpacing = 14;
constexpr int kPanelMarginX = 22;

// Numbers without a case get the default blue; the shortcut column passes 0 to obtain it on
// purpose.
QColor moduleColor(int module)
{
    switch (module) {
    case 1: return QColor(0x2d, 0x7b, 0xe5);
    case 2: return QColor(0x1a, 0x9a, 0x5c);
    case 3: return QColor(0xe0, 0x83, 0x10);
    case 4: return QColor(0x7b, 0x4f, 0xd6);
    case 5: return QColor(0x0f, 0x93, 0x93);
    case 6: return QColor(0x4f, 0x63, 0x80);
    case 7: return QColor(0xc8, 0x4b, 0x3c);
    default: return QColor(0x3b, 0x5b, 0x8c);
    }
}

Glyph moduleGlyph(int module)
{
    switch (module) {
    case 1: return Glyph::Inbound;
    case 2: return Glyph::Outbound;
    case 3: return Glyph::Stock;
    case 4: return Glyph::Chart;
    case 5: return Glyph::Money;
    case 6: return Glyph::Gear;
    case 7: return Glyph::Factory;
    default: return Glyph::Help;
    }
}

// Looks the icon up by the window's registered name. The table is built on the first call and
// kept; a window without a row here gets the Help glyph, so a new window needs a row to have an
// icon of its own.
Glyph windowGlyph(const QString &window)
{
    static const QHash<QString, Glyph> glyphs = {
        {QStringLiteral("TF_Cgjh"), Glyph::Inbound},       {QStringLiteral("TF_Scrk"), Glyph::Inbound},
        {QStringLiteral("TF_Spxs"), Glyph::Outbound},      {QStringLiteral("TF_Bmly"), Glyph::Outbound},
        {QStringLiteral("TF_Cgth"), Glyph::Return},        {QStringLiteral("TF_Sctk"), Glyph::Return},
        {QStringLiteral("TF_Xsth"), Glyph::Return},        {QStringLiteral("TF_Bmth"), Glyph::Return},
        {QStringLiteral("TF_Rktj"), Glyph::Chart},         {QStringLiteral("TF_Rkthtj"), Glyph::Chart},
        {QStringLiteral("TF_Cktj"), Glyph::Chart},         {QStringLiteral("TF_Cktktj"), Glyph::Chart},
        {QStringLiteral("TF_Jxcmx"), Glyph::Ledger},       {QStringLiteral("TF_Jxchz"), Glyph::Chart},
        {QStringLiteral("TF_Fhcb"), Glyph::Chart},         {QStringLiteral("TF_Xsmltj"), Glyph::Chart},
        {QStringLiteral("TF_Ywyxstj"), Glyph::Person},     {QStringLiteral("TF_Shdzd"), Glyph::Checklist},
        {QStringLiteral("TF_Fhdzd"), Glyph::Checklist},    {QStringLiteral("TF_Wxcx"), Glyph::ScanPay},
        {QStringLiteral("TF_Kccx"), Glyph::Stock},         {QStringLiteral("TF_Kcdb"), Glyph::Transfer},
        {QStringLiteral("TF_Bsby"), Glyph::LossOverflow},  {QStringLiteral("TF_Kcpd"), Glyph::Checklist},
        {QStringLiteral("TF_Kcbj"), Glyph::Bell},          {QStringLiteral("TF_Yskdj"), Glyph::Money},
        {QStringLiteral("TF_Ysksk"), Glyph::Money},        {QStringLiteral("TF_Yskgl"), Glyph::Ledger},
        {QStringLiteral("TF_Yfkdj"), Glyph::Money},        {QStringLiteral("TF_Yfkfk"), Glyph::Money},
        {QStringLiteral("TF_Yfkgl"), Glyph::Ledger},       {QStringLiteral("TF_Spxxgl"), Glyph::Goods},
        {QStringLiteral("TF_Ghsgl"), Glyph::Truck},        {QStringLiteral("TF_Khgl"), Glyph::Person},
        {QStringLiteral("TF_Dept"), Glyph::Team},          {QStringLiteral("TF_Xtcs"), Glyph::Gear},
        {QStringLiteral("TF_Admin"), Glyph::Operator},     {QStringLiteral("TF_Role"), Glyph::Shield},
        {QStringLiteral("TF_Ckgl"), Glyph::Warehouse},     {QStringLiteral("TF_User"), Glyph::IdCard},
        {QStringLiteral("TF_Sjql"), Glyph::Clean},         {QStringLiteral("TF_Bbsj"), Glyph::Design},
        {QStringLiteral("TF_Qcjz"), Glyph::Opening},       {QStringLiteral("TF_Plan"), Glyph::Calendar},
        {QStringLiteral("TF_PlanCx"), Glyph::Calendar},    {QStringLiteral("TF_Cpjg"), Glyph::Factory},
        {QStringLiteral("TF_Cpjgcx"), Glyph::Factory},     {QStringLiteral("TF_Skin"), Glyph::Palette},
        {QStringLiteral("TF_Ztgl"), Glyph::Database},      {QStringLiteral("TF_Backup"), Glyph::Database},
        {QStringLiteral("TF_Nzjs"), Glyph::Calculator},    {QStringLiteral("TF_Bqjl"), Glyph::Note},
        {QStringLiteral("TF_PwdModi"), Glyph::Key},        {QStringLiteral("TF_Rjbz"), Glyph::Help},
    };
    return glyphs.value(window, Glyph::Help);
}

// The action is tested before the window name, because changing the operator and exiting are
// carried out by the main window itself and take their icons from the action.
Glyph buttonGlyph(const NavButton &button)
{
    switch (button.action) {
    case ButtonAction::ChangeOperator: return Glyph::SwitchUser;
    case ButtonAction::Exit: return Glyph::Power;
    default: return windowGlyph(button.window);
    }
}

// A large function tile: a coloured icon over its caption, the caption
// wrapped onto two lines when it is long.
QColor mixColor(const QColor &a, const QColor &b, double t)
{
    // Linear blend for each channel: t = 0 gives a, t = 1 gives b. Channels 0.2 and 0.6 with t =
    // 0.25 give 0.15 + 0.15 = 0.30. Alpha is not carried over; the result is opaque.
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// QAbstractButton supplies the click, press and focus behaviour but draws nothing, so paintEvent
// draws the whole tile. The class adds no signals or slots and needs no Q_OBJECT; the window
// handles it as a plain QAbstractButton.
class FunctionTile : public QAbstractButton {
public:
    FunctionTile(const QString &text, const QIcon &icon, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setIcon(icon);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kTileWidth, 132);
        // Has Qt repaint the tile when the mouse enters or leaves, which the underMouse() test in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        // Reached by Tab and the arrow keys (the main window moves between
        // tiles); Enter or Space opens the tile's window.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The main window's event filter sees a key before this method and takes the arrows; moveByKey
    // returns false for Return on a tile, so it arrives here. click() emits the same signal as the
    // mouse and so ends in onNavButton. Space is left to the base class.
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    // Focus is part of the tile's look, as paintEvent draws a focused tile like one under the
    // mouse, so gaining or losing it asks for a repaint.
    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        // Drawn three pixels inside the widget, so that the two-pixel frame of a hot tile is not
        // cut off at the edge.
        const QRectF card = QRectF(rect()).adjusted(3, 3, -3, -3);
        // The tile under the mouse and the tile with the keyboard look alike.
        const bool hot = underMouse() || hasFocus();
        // Colours follow the skin: the card is the base colour, the hot
        // frame the highlight.
        const QPalette &pal = palette();
        const QColor base = pal.color(QPalette::Base);
        const QColor accent = pal.color(QPalette::Highlight);
        g.setPen(QPen(hot ? accent : pal.color(QPalette::Mid), hot ? 2 : 1));
        // Pressed is tested first, since a pressed tile is usually hot as well: it takes 18
        // percent of the accent, a merely hot one 7 percent, the others the plain base colour.
        g.setBrush(isDown() ? mixColor(base, accent, 0.18) : (hot ? mixColor(base, accent, 0.07) : base));
        g.drawRoundedRect(card, 10, 10);
        const int iconSize = 56;
        // Centred across the tile, (176 - 56) / 2 = 60 from the left, and reaching from y = 18 to
        // 74, just above the caption that starts at 80.
        icon().paint(&g, QRect((width() - iconSize) / 2, 18, iconSize, iconSize));
        QFont f = font();
        f.setPixelSize(15);
        g.setFont(f);
        g.setPen(pal.color(QPalette::Text));
        // For a 176 x 132 tile this is 160 wide and 46 high, ending six pixels above the lower
        // edge: room for two lines of the 15-pixel font.
        const QRectF textRect(8, 80, width() - 16, height() - 86);
        QString shown = text();
        // A long caption breaks before its bracketed part.
        const int bracket = shown.indexOf(QLatin1Char('('));
        // The break is put in when the caption does not fit one line. A bracket in first place
        // (position 0) is left alone, as the break would give an empty first line.
        if (bracket > 0 && g.fontMetrics().horizontalAdvance(shown) > textRect.width())
            shown.insert(bracket, QLatin1Char('\n'));
        // Wrapping anywhere is needed because Chinese captions have no spaces to break at; a line
        // break inserted above is kept as well.
        g.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, shown);
    }
};

// The parent owns the label. The minimum width keeps the panes from shifting when a short text, or
// none yet, is shown.
QLabel *paneLabel(const QString &name, QWidget *parent, int minWidth)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(minWidth);
    label->setContentsMargins(8, 0, 8, 0);
    return label;
}

// The main window's style sheet, built from the current palette so that the
// operator's skin colours the panels too.
QString mainStyleSheet(const QPalette &p)
{
    const QColor window = p.color(QPalette::Window);
    const QColor base = p.color(QPalette::Base);
    const QColor text = p.color(QPalette::WindowText);
    const QColor accent = p.color(QPalette::Highlight);
    // Lightness runs from 0 to 255. Below 110 the skin counts as dark, and the panel colours are
    // derived from its window colour instead of from the fixed navy or the base colour.
    const bool dark = window.lightness() < 110;
    // Header: the accent deepened; navigation column: a dark shade of it.
    const QColor top1 = accent.darker(170);
    const QColor top2 = accent.darker(115);
    const QColor left = dark ? window.darker(130) : mixColor(QColor(0x1d, 0x2b, 0x3e), accent, 0.15);
    const QColor leftHover = left.lighter(130);
    const QColor leftChecked = left.lighter(160);
    const QColor center = dark ? window : mixColor(window, accent, 0.04);
    const QColor right = dark ? window.lighter(115) : base;
    const QColor line = p.color(QPalette::Mid);
    const QColor hint = mixColor(text, window, 0.45);
    // Writes a colour as #rrggbb. The result holds no percent sign, so the second arg() call below
    // cannot mistake an inserted value for a placeholder.
    auto c = [](const QColor &col) { return col.name(QColor::HexRgb); };
    // arg() fills the lowest placeholders still left: the first call's nine values go to %1 to %9,
    // the second call's four to %10 to %13. A new colour therefore takes the next number and goes
    // at the end of the second call; a skipped or reordered number shifts the colours of the rules
    // after it.
    return QStringLiteral(R"(
QWidget#RzPanel_Top { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }
QWidget#RzPanel_Top QLabel { color: white; }
QWidget#RzPanel_Top QToolButton { color: white; background: transparent; border: none; border-radius: 6px;
    padding: 4px 8px; font-size: 13px; }
QWidget#RzPanel_Top QToolButton:hover, QWidget#RzPanel_Top QToolButton:focus { background: rgba(255,255,255,0.16); }
QWidget#RzPanel_Left { background: %3; }
QWidget#RzPanel_Left QToolButton { color: #dbe3ee; background: transparent; border: none; text-align: left;
    padding: 6px 16px; font-size: 16px; border-left: 4px solid transparent; }
QWidget#RzPanel_Left QToolButton:hover, QWidget#RzPanel_Left QToolButton:focus { background: %4; color: white; }
QWidget#RzPanel_Left QToolButton:checked { background: %5; color: white; border-left: 4px solid %6; }
QStackedWidget#RzPanel_Center, QStackedWidget#RzPanel_Center > QWidget { background: %7; }
QLabel#panelTitle { color: %8; font-size: 22px; font-weight: bold; }
QLabel#panelHint { color: %9; font-size: 13px; }
QWidget#RzPanel_Right { background: %10; border-left: 1px solid %11; }
QWidget#RzPanel_Right QLabel { color: %9; font-size: 13px; font-weight: bold; }
QWidget#RzPanel_Right QToolButton { background: transparent; border: none; border-radius: 6px; text-align: left;
    padding: 6px 8px; font-size: 14px; color: %8; }
QWidget#RzPanel_Right QToolButton:hover, QWidget#RzPanel_Right QToolButton:focus { background: %12; }
QStatusBar { background: %7; border-top: 1px solid %11; }
QStatusBar QLabel { color: %8; }
QStatusBar::item { border: none; border-right: 1px solid %11; }
QPushButton#RzStatusPane_Help { color: %13; background: transparent; border: none; text-align: left; padding: 0 8px; }
QPushButton#RzStatusPane_Help:hover { text-decoration: underline; }
)")
        .arg(c(top1), c(top2), c(left), c(leftHover), c(leftChecked), c(accent.lighter(130)), c(center), c(text),
             c(hint))
        .arg(c(right), c(line), c(mixColor(right, accent, 0.12)), c(p.color(QPalette::Link)));
}

} // namespace

// The order matters. The windows are registered first because the button captions are read from
// the registry, the timers exist before buildUi because buildStatusBar starts the clock, and
// showModule comes last because it needs the pages, grids and buttons. m_terminate is what
// closeEvent calls to end the program; by default it leaves the event loop.
TF_MainForm::TF_MainForm(QWidget *parent) : QMainWindow(parent), m_terminate([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("TF_MainForm"));
    m_registry.setParentWidget(this);
    registerModuleWindows(m_registry);
    // Libraries below the shell open windows by name through this.
    setOpenWindowFunction([this](const QString &name) { return m_registry.open(name); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TF_MainForm::Timer1Timer);
    TimerBackUp = new QTimer(this);
    TimerBackUp->setObjectName(QStringLiteral("TimerBackUp"));
    // Qt's default coarse timer is specified only to within five percent, which could mean minutes
    // on an interval of hours.
    TimerBackUp->setTimerType(Qt::PreciseTimer);
    connect(TimerBackUp, &QTimer::timeout, this, &TF_MainForm::TimerBackUpTimer);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TF_MainForm::updateClock);

    buildUi();
    // Fits a 1366 x 768 screen with its task bar; the program shows it maximised.
    resize(1180, 700);
    showModule(1);
}

// Receives the keys that the focused child and the event filter have not used up. Escape goes
// through close() and so through the question in closeEvent.
void TF_MainForm::keyPressEvent(QKeyEvent *event)
{
    // Alt+1 ... Alt+7: the module of that place in the left column, its
    // first tile with the keyboard.
    if (event->modifiers() == Qt::AltModifier && event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9) {
        // The place in the column counts, not the module number: Alt+3 gives place 2, the third
        // entry. A digit beyond the last module falls through to the base class.
        const int place = event->key() - Qt::Key_1;
        if (place < navModules().size()) {
            showModule(navModules().at(place).number);
            focusFirstTile();
            return;
        }
    }
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F1:
            openHelp();
            return;
        case Qt::Key_F2:
            lockScreen();
            return;
        case Qt::Key_Escape:
            close();
            return;
        default:
            break;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// The function set in the constructor captures this window, so it is replaced by an empty one
// before the window is gone.
TF_MainForm::~TF_MainForm() { setOpenWindowFunction({}); }

// Lays out header, module column, panels, shortcut column and status bar. The panels take the
// stretch, so the side columns keep their fixed widths and the tiles get whatever width is left.
void TF_MainForm::buildUi()
{
    setStyleSheet(mainStyleSheet(palette()));
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildModuleColumn());

    m_panels = new QStackedWidget(central);
    m_panels->setObjectName(QStringLiteral("RzPanel_Center"));
    for (const NavModule &module : navModules()) {
        auto *page = new QWidget(m_panels);
        page->setObjectName(module.panelName);
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(kPanelMarginX, 28, kPanelMarginX, 24);
        v->setSpacing(6);
        auto *title = new QLabel(module.groupName, page);
        title->setObjectName(QStringLiteral("panelTitle"));
        auto *hint = new QLabel(QStringLiteral("单击功能图标打开对应的窗口；方向键选择、回车打开，Alt+数字切换模块"), page);
        hint->setObjectName(QStringLiteral("panelHint"));
        v->addWidget(title);
        v->addWidget(hint);
        v->addSpacing(18);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(kTileSpacing);
        grid->setVerticalSpacing(kTileSpacing);
        v->addLayout(grid);
        v->addStretch();
        // Tiles are made for both values of the cs_wxzf parameter but get no cell here;
        // layoutPanel later decides which are shown and where.
        for (const NavButton &b : panelButtons(module.number)) {
            auto *tile = new FunctionTile(buttonCaption(b, m_registry),
                                          tileIcon(buttonGlyph(b), b.window == QLatin1String("TF_Kccx")
                                                                        ? moduleColor(3)
                                                                        : moduleColor(module.number)),
                                          page);
            // The object name is also the key in m_buttons and the argument of onNavButton, so it
            // has to be unique among tiles, header buttons, module buttons and shortcuts; a
            // repeated name would replace the earlier entry in the map.
            tile->setObjectName(b.objectName);
            tile->installEventFilter(this);
            // The name is captured by value, because b refers to the list being looped over and is
            // gone when the click comes.
            connect(tile, &QAbstractButton::clicked, this, [this, name = b.objectName] { onNavButton(name); });
            m_buttons.insert(b.objectName, tile);
        }
        m_panelPages.insert(module.number, page);
        m_panelGrids.insert(module.number, grid);
        m_panels->addWidget(page);
    }
    auto *scroll = new QScrollArea(central);
    scroll->setObjectName(QStringLiteral("scrollPanels"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_panels);
    // The viewport's width, not the window's, decides the number of columns: it is what remains
    // beside the two side columns and a vertical scroll bar. The filter reports its resizes to
    // eventFilter.
    m_panelViewport = scroll->viewport();
    m_panelViewport->installEventFilter(this);
    body->addWidget(scroll, 1);
    body->addWidget(buildShortcutColumn());
    outer->addLayout(body, 1);
    setCentralWidget(central);
    buildStatusBar();
}

QWidget *TF_MainForm::buildHeader()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("RzPanel_Top"));
    top->setAttribute(Qt::WA_StyledBackground);
    top->setFixedHeight(84);
    auto *h = new QHBoxLayout(top);
    h->setContentsMargins(22, 6, 16, 6);
    h->setSpacing(6);

    auto *logo = new QLabel(top);
    logo->setPixmap(glyphIcon(Glyph::Stock, Qt::white).pixmap(44, 44));
    h->addWidget(logo);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Both labels stay empty for now: startUp sets the title, and formActivate sets the company
    // once the parameters of a login are loaded.
    m_title = new QLabel(top);
    m_title->setStyleSheet(QStringLiteral("font-size:22px; font-weight:bold;"));
    m_company = new QLabel(top);
    m_company->setStyleSheet(QStringLiteral("font-size:13px; color:rgba(255,255,255,200);"));
    titles->addWidget(m_title);
    titles->addWidget(m_company);
    h->addLayout(titles);
    h->addStretch();

    for (const NavButton &b : topBarButtons()) {
        auto *button = new QToolButton(top);
        button->setObjectName(b.objectName);
        button->setText(buttonCaption(b, m_registry));
        button->setIcon(glyphIcon(buttonGlyph(b), Qt::white));
        button->setIconSize(QSize(30, 30));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(78);
        connect(button, &QAbstractButton::clicked, this, [this, name = b.objectName] { onNavButton(name); });
        m_buttons.insert(b.objectName, button);
        h->addWidget(button);
    }
    return top;
}

QWidget *TF_MainForm::buildModuleColumn()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("RzPanel_Left"));
    left->setAttribute(Qt::WA_StyledBackground);
    left->setFixedWidth(190);
    auto *v = new QVBoxLayout(left);
    v->setContentsMargins(0, 16, 0, 16);
    v->setSpacing(4);
    m_moduleGroup = new QButtonGroup(this);
    m_moduleGroup->setExclusive(true);
    for (const NavModule &module : navModules()) {
        auto *button = new QToolButton(left);
        button->setObjectName(module.buttonName);
        button->setText(module.groupName);
        button->setIcon(glyphIcon(moduleGlyph(module.number), QColor(0xc8, 0xd3, 0xe2)));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(190, 52);
        // The module number serves as the button's id, which lets moveByKey find the module from
        // the button and showModule the button from the module.
        m_moduleGroup->addButton(button, module.number);
        // The button has just been added, so the group's size is its place counted from 1, the
        // same place that Alt and a digit select in keyPressEvent.
        button->setToolTip(QStringLiteral("Alt+%1").arg(m_moduleGroup->buttons().size()));
        // Sends the arrow keys to moveByKey before the button can use them itself.
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, n = module.number] { showModule(n); });
        m_buttons.insert(module.buttonName, button);
        v->addWidget(button);
    }
    v->addStretch();
    return left;
}

// Creates the shortcuts of all modules once; showModule then shows just those that belong to the
// current module.
QWidget *TF_MainForm::buildShortcutColumn()
{
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("RzPanel_Right"));
    right->setAttribute(Qt::WA_StyledBackground);
    right->setFixedWidth(190);
    auto *v = new QVBoxLayout(right);
    v->setContentsMargins(12, 24, 12, 16);
    v->setSpacing(4);
    v->addWidget(new QLabel(QStringLiteral("常用功能"), right));
    v->addSpacing(6);
    for (const NavButton &b : shortcutButtons()) {
        auto *button = new QToolButton(right);
        button->setObjectName(b.objectName);
        button->setText(buttonCaption(b, m_registry));
        button->setIcon(tileIcon(buttonGlyph(b), moduleColor(0)));
        button->setIconSize(QSize(26, 26));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCursor(Qt::PointingHandCursor);
        // The column's 190 pixels less its margins of 12 on either side.
        button->setFixedWidth(166);
        connect(button, &QAbstractButton::clicked, this, [this, name = b.objectName] { onNavButton(name); });
        m_buttons.insert(b.objectName, button);
        v->addWidget(button);
    }
    v->addStretch();
    return right;
}

void TF_MainForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    // Shows the product name until setStatusPanes puts the name of the account set in its place.
    RzStatusPane_Rj = paneLabel(QStringLiteral("RzStatusPane_Rj"), bar, 150);
    RzStatusPane_Admin = paneLabel(QStringLiteral("RzStatusPane_Admin"), bar, 150);
    RzStatusPane_Ip = paneLabel(QStringLiteral("RzStatusPane_Ip"), bar, 140);
    RzClockStatus = paneLabel(QStringLiteral("RzClockStatus"), bar, 150);
    RzStatusPane_Help = new QPushButton(bar);
    RzStatusPane_Help->setObjectName(QStringLiteral("RzStatusPane_Help"));
    RzStatusPane_Help->setCursor(Qt::PointingHandCursor);
    RzStatusPane_Help->setFlat(true);
    connect(RzStatusPane_Help, &QPushButton::clicked, this, &TF_MainForm::RzStatusPane_HelpClick);
    RzStatusPane_Btns = paneLabel(QStringLiteral("RzStatusPane_Btns"), bar, 130);
    RzStatusPane_Btns->setAlignment(Qt::AlignCenter);
    RzStatusPane_Btns->setText(QStringLiteral("按F2键锁定屏幕"));
    bar->addWidget(RzStatusPane_Rj);
    bar->addWidget(RzStatusPane_Admin);
    bar->addWidget(RzStatusPane_Ip);
    bar->addWidget(RzClockStatus);
    bar->addWidget(RzStatusPane_Help, 1);
    bar->addPermanentWidget(RzStatusPane_Btns);
    // Called once by hand, as the timer's first tick comes only after a second and the pane would
    // be blank until then.
    updateClock();
    m_clockTimer->start();
}

void TF_MainForm::updateClock()
{
    // The system clock is read anew each time, so a late or missed tick does not make the display
    // drift.
    RzClockStatus->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

int TF_MainForm::tileColumnsFor(int width) const
{
    // n tiles need n * 176 + (n - 1) * 14 pixels; adding one spacing to the inner width turns that
    // into a plain division by 190. A width of 644 gives (644 - 44 + 14) / 190 = 3 columns, and
    // 800 gives 770 / 190 = 4.
    const int fit = (width - 2 * kPanelMarginX + kTileSpacing) / (kTileWidth + kTileSpacing);
    return std::clamp(fit, kMinTileColumns, kTileColumns);
}

// Serves the tiles and module buttons (keys) and the panels' viewport (resizes). True is returned
// just for a key that moveByKey used, which keeps it from the button; a resize is passed on so
// that the scroll area still handles it.
bool TF_MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys on the numeric keypad carry KeypadModifier and are accepted too; with Alt,
        // Ctrl or Shift the key goes its normal way.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (auto *button = qobject_cast<QAbstractButton *>(watched); button && moveByKey(button, key->key()))
                return true;
        }
    }
    if (watched == m_panelViewport && event->type() == QEvent::Resize) {
        const int columns = tileColumnsFor(m_panelViewport->width());
        // Most resizes leave the column count unchanged and need no new layout. Before the first
        // showModule there is no current module, and layoutPanel works out the columns itself
        // then.
        if (columns != m_tileColumns && m_currentModule > 0) {
            m_tileColumns = columns;
            // Every page: the panel is as wide as its widest page needs.
            for (auto it = m_panelGrids.cbegin(); it != m_panelGrids.cend(); ++it)
                layoutPanel(it.key());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Puts a module's tiles into the grid again, leaving out those the cs_wxzf parameter excludes, so
// that the shown ones follow each other without gaps. It can be repeated at will, as tiles are
// moved and not created.
void TF_MainForm::layoutPanel(int module)
{
    QGridLayout *grid = m_panelGrids.value(module);
    if (!grid)
        return;
    // Zero means not worked out yet; from then on eventFilter keeps the count up to date.
    if (m_tileColumns == 0)
        m_tileColumns = tileColumnsFor(m_panelViewport ? m_panelViewport->width() : width());
    const int columns = m_tileColumns;
    const bool wxzf = isParamOn(ctx().param(QStringLiteral("cs_wxzf")));
    int cell = 0;
    for (const NavButton &b : panelButtons(module)) {
        QAbstractButton *tile = m_buttons.value(b.objectName);
        grid->removeWidget(tile);
        // A tile marked wxzfLayout needs the parameter on, one marked plainLayout needs it off,
        // and one with neither mark is shown in both cases.
        const bool shown = !(b.wxzfLayout && !wxzf) && !(b.plainLayout && wxzf);
        tile->setVisible(shown);
        if (shown) {
            // Filled row by row: with four columns the sixth shown tile has cell 5 and lands in
            // row 1, column 1, counted from 0.
            grid->addWidget(tile, cell / columns, cell % columns);
            ++cell;
        }
    }
    // Runs up to and including kTileColumns, because with four columns the stretch set below sits
    // in column 4. A stretch left from an earlier count would push the tiles apart.
    for (int c = 0; c <= kTileColumns; ++c)
        grid->setColumnStretch(c, 0);
    // The empty column right of the tiles takes the spare width and keeps them together on the
    // left.
    grid->setColumnStretch(columns, 1);
    // A hidden page keeps its old size hints until told: the panels are as
    // wide as their widest page.
    if (QWidget *page = m_panelPages.value(module); page && page->layout())
        page->layout()->invalidate();
    // Tells the scroll area that the size the panels need may have changed.
    m_panels->updateGeometry();
}

// The tiles come in the order layoutPanel placed them, so index / columns is the row and index %
// columns the column. isHidden() is asked rather than isVisible(), because after the first login
// the window itself is not on screen yet and none of its tiles would count as visible.
QList<QAbstractButton *> TF_MainForm::shownTiles() const
{
    QList<QAbstractButton *> tiles;
    for (const NavButton &b : panelButtons(m_currentModule))
        if (QAbstractButton *tile = m_buttons.value(b.objectName); tile && !tile->isHidden())
            tiles.append(tile);
    return tiles;
}

bool TF_MainForm::focusFirstTile()
{
    const QList<QAbstractButton *> tiles = shownTiles();
    if (tiles.isEmpty())
        return false;
    tiles.first()->setFocus(Qt::TabFocusReason);
    return true;
}

// Returns whether the key was used; on false the button receives it as usual. A button outside the
// module group has the id -1 and is treated as a tile.
bool TF_MainForm::moveByKey(QAbstractButton *from, int key)
{
    // In the left column: up and down choose the module (its panel shows at
    // once), right or Enter go to its first tile.
    if (const int module = m_moduleGroup->id(from); module != -1) {
        const QList<NavModule> &modules = navModules();
        int place = 0;
        while (place < modules.size() && modules.at(place).number != module)
            ++place;
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Wraps at both ends. With seven modules, Up from place 0 gives (0 + 6) % 7 = 6 and
            // Down from place 6 gives 7 % 7 = 0. Adding size - 1 instead of subtracting 1 keeps
            // the left operand from going negative.
            place = (place + (key == Qt::Key_Down ? 1 : modules.size() - 1)) % int(modules.size());
            const int next = modules.at(place).number;
            showModule(next);
            m_moduleGroup->button(next)->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Return || key == Qt::Key_Enter)
            return focusFirstTile();
        return false;
    }
    // On a tile: the arrows walk the panel's rows and columns; left from the
    // first column goes back to the module in the left column.
    const QList<QAbstractButton *> tiles = shownTiles();
    const int at = int(tiles.indexOf(from));
    // A button that is not a shown tile of the current panel, or a panel not laid out yet, leaves
    // the key unused.
    if (at < 0 || m_tileColumns <= 0)
        return false;
    const int columns = m_tileColumns;
    int next = at;
    switch (key) {
    case Qt::Key_Left:
        if (at % columns == 0) {
            if (QAbstractButton *b = m_moduleGroup->button(m_currentModule))
                b->setFocus(Qt::BacktabFocusReason);
            // The key counts as used, so it does not also trigger Qt's own focus movement.
            return true;
        }
        next = at - 1;
        break;
    // At the end of a row this goes on to the first tile of the next; on the last tile of the
    // panel it stays.
    case Qt::Key_Right: next = at + 1 < tiles.size() ? at + 1 : at; break;
    case Qt::Key_Up: next = at - columns >= 0 ? at - columns : at; break;
    // With ten tiles in four columns, Down from tile 7 goes to min(11, 9) = 9, the last tile of
    // the short row; from tile 8 the next row would start at 12, so the focus stays.
    case Qt::Key_Down:
        // The row below, or its last tile when it is shorter.
        if ((at / columns + 1) * columns < tiles.size())
            next = std::min<int>(at + columns, int(tiles.size()) - 1);
        break;
    default: return false;
    }
    tiles.at(next)->setFocus(Qt::TabFocusReason);
    return true;
}

// Switches panel, module button and shortcuts together; an unknown number changes nothing.
// m_currentModule is set first because shownTiles works from it.
void TF_MainForm::showModule(int number)
{
    const NavModule *module = navModule(number);
    if (!module)
        return;
    m_currentModule = number;
    layoutPanel(number);
    m_panels->setCurrentWidget(m_panelPages.value(number));
    // Needed when the change came from the keyboard or the constructor. The exclusive group
    // releases the previous button, and setChecked does not emit clicked, so this does not call
    // showModule again.
    if (QAbstractButton *b = m_moduleGroup->button(number))
        b->setChecked(true);
    // Relies on buildShortcutColumn having made a button for every entry of the same list.
    for (const NavButton &b : shortcutButtons())
        m_buttons.value(b.objectName)->setVisible(module->shortcuts.contains(b.objectName));
}

// Common target of header buttons, tiles and shortcuts. Changing the operator and exiting concern
// this window; the other actions are run through the registry. A name without an entry is ignored.
void TF_MainForm::onNavButton(const QString &objectName)
{
    const NavButton *button = navButton(objectName);
    if (!button)
        return;
    switch (button->action) {
    case ButtonAction::ChangeOperator:
        changeOperator();
        break;
    case ButtonAction::Exit:
        close();
        break;
    default:
        runButton(*button, m_registry);
        break;
    }
}

// Created at first use and kept as a child of this window, so that startUp and changeOperator can
// ask loginDone() after the dialog has closed.
TF_Login *TF_MainForm::loginDialog()
{
    if (!m_login)
        m_login = new TF_Login(this);
    return m_login;
}

TF_Xtsd *TF_MainForm::screenLock()
{
    if (!m_lock)
        m_lock = new TF_Xtsd(this);
    return m_lock;
}

// Called by main while the window is hidden. False means that no login took place, and main then
// ends the program without showing the window.
bool TF_MainForm::startUp()
{
    const ProductInfo &info = productInfo();
    setWindowTitle(info.gProductShortName + kProductTitle + QLatin1Char(' ') + info.gProductVersion);
    m_title->setText(info.gProductShortName + kProductTitle);
    RzStatusPane_Rj->setText(info.gProductShortName + QStringLiteral("软件"));
    // Before the login there is no operator whose skin could apply, so the first row of jxc_skin
    // is used. It is skipped when main could not connect the built-in set or no skin hook is
    // installed.
    if (shellHooks().changeSkin && db::conn().isOpen())
        shellHooks().changeSkin(db::getSqlValue(QStringLiteral("select skin_name from jxc_skin order by id limit 1")));
    loginDialog()->exec();
    if (!loginDialog()->loginDone())
        return false;
    afterLogin();
    // Called directly so that title, company and backup timer are in place before main shows the
    // window.
    formActivate();
    return true;
}

// Shared by the first login and a change of operator. m_loggedIn must be set before formActivate
// runs, which otherwise stops after the help pane. Starting Timer1 while it still runs begins the
// delay afresh.
void TF_MainForm::afterLogin()
{
    m_loggedIn = true;
    setStatusPanes();
    // The keyboard starts on the current panel's first tile.
    focusFirstTile();
    Timer1->start(kAfterLoginDelayMs);
}

void TF_MainForm::setStatusPanes()
{
    const LoginContext &c = ctx();
    RzStatusPane_Admin->setText(QStringLiteral("操作员：") + c.gAdminName);
    RzStatusPane_Rj->setText(QStringLiteral("当前帐套:") + c.gZtName);
    RzStatusPane_Ip->setText(QStringLiteral("IP：") + c.gLocalIp);
}

void TF_MainForm::changeOperator()
{
    LoginContext &c = ctx();
    // The mode is set just while the dialog is open, which lets it tell a change of operator from
    // the first login.
    c.gSeleMode = QStringLiteral("hb");
    loginDialog()->exec();
    c.gSeleMode.clear();
    if (loginDialog()->loginDone())
        afterLogin();
    // Done after a cancelled dialog too: panes and parameters then follow the login values in
    // ctx(), which a failed login attempt has put back to the previous ones.
    setStatusPanes();
    loadParameters();
}

bool TF_MainForm::event(QEvent *event)
{
    const bool result = QMainWindow::event(event);
    // Comes each time the window becomes active, also on return from another window of the
    // program, so changed parameters take effect without a new login.
    if (event->type() == QEvent::WindowActivate) {
        formActivate();
        // A window shown after the login starts with the keyboard on the
        // current panel's first tile.
        if (m_loggedIn && (!focusWidget() || !focusWidget()->isVisible()))
            focusFirstTile();
    }
    else if (event->type() == QEvent::ApplicationPaletteChange && !m_restyling) {
        // A new skin: rebuild the panels' colours from its palette.
        m_restyling = true;
        // Setting a style sheet can itself bring further palette events; m_restyling keeps them
        // from starting this again. The application's palette is read because it is the one that
        // has just changed.
        setStyleSheet(mainStyleSheet(QApplication::palette()));
        m_restyling = false;
    }
    return result;
}

void TF_MainForm::formActivate()
{
    const ProductInfo &info = productInfo();
    RzStatusPane_Help->setText(QStringLiteral("按F1键查看帮助文档  ") + info.gProductUrl);
    if (!m_loggedIn)
        return;
    loadParameters();
    LoginContext &c = ctx();
    // Emptied at each activation after the login, so neither value outlasts a return to the main
    // window.
    c.gDocFirstShow.clear();
    c.gZdthDjh.clear();
    setWindowTitle(info.gProductShortName + kProductTitle + QStringLiteral(" [") + c.gCompanyJc + QStringLiteral("] ")
                   + info.gProductVersion);
    m_company->setText(c.gCompanyName.isEmpty() ? c.gCompanyJc : c.gCompanyName);
    // The parameters just loaded may have changed cs_wxzf, which decides the tiles shown. A module
    // that is not current is laid out anew when showModule selects it.
    if (m_currentModule == 4)
        layoutPanel(4);
    updateBackupTimer();
}

// Runs at every activation after the login, so it must leave a countdown alone that is already
// right. The timer is stopped when automatic backup is off or the hours are zero or negative.
void TF_MainForm::updateBackupTimer()
{
    const LoginContext &c = ctx();
    const qint64 ms = qint64(c.gBackSj) * kHourMs;
    if (c.gBackAuto != QLatin1String("1") || ms <= 0) {
        TimerBackUp->stop();
        return;
    }
    // QTimer takes an int. Two hours are 7,200,000 ms; from 597 hours on the value is cut to
    // INT_MAX, a little under 25 days.
    const int interval = int(qMin<qint64>(ms, INT_MAX));
    // QTimer::start() would begin the countdown again: only a stopped timer
    // or a changed interval starts it.
    if (!TimerBackUp->isActive() || TimerBackUp->interval() != interval)
        TimerBackUp->start(interval);
}

// Runs after a change of operator as well as after the first login, with the parameters loaded by
// then. cs_mryt governs the tip of the day and cs_tx the TF_Kcbj window, independently of each
// other.
void TF_MainForm::Timer1Timer()
{
    Timer1->stop();
    const LoginContext &c = ctx();
    if (isParamNotOff(c.param(QStringLiteral("cs_mryt"))) && shellHooks().showTipOfDay)
        shellHooks().showTipOfDay(this);
    if (isParamNotOff(c.param(QStringLiteral("cs_tx"))))
        m_registry.openIfAvailable(QStringLiteral("TF_Kcbj"));
}

// The timer is not single-shot, so backups repeat at the interval until updateBackupTimer or the
// backup window's hook stops it.
void TF_MainForm::TimerBackUpTimer() { backupDatabase(); }

void TF_MainForm::openHelp()
{
    // The program's own help centre, which shows readme.htm itself: no outside
    // viewer is needed.
    m_registry.open(QStringLiteral("TF_Rjbz"));
}

void TF_MainForm::RzStatusPane_HelpClick() { desktopOpener().open(QUrl(productInfo().gProductUrl)); }

// The dialog is modal: the main window takes no input until it closes.
void TF_MainForm::lockScreen() { screenLock()->exec(); }

// Common end of the Exit button, Escape and the window's close box. The order is question, log
// line, backup, then the end of the event loop, after which main closes the account set.
void TF_MainForm::closeEvent(QCloseEvent *event)
{
    // Ending the program can send the window another close event; it is accepted at once, so the
    // question, log line and backup are not repeated.
    if (m_exiting) {
        event->accept();
        return;
    }
    if (!prompt().question(QStringLiteral("是否要退出系统？"), kTitleQuestion, PromptIcon::Information)) {
        event->ignore();
        return;
    }
    // Set before the log line and the backup, so that a close event arriving while they run does
    // not ask again.
    m_exiting = true;
    try {
        writeLog(QStringLiteral("退出系统"));
    } catch (const std::exception &) {
        // The exit goes on even when the log cannot be written.
    }
    if (ctx().gBackExit == QLatin1String("1"))
        backupDatabase();
    event->accept();
    if (m_terminate)
        m_terminate();
}

} // namespace jxc

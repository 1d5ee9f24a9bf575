// Every window the program ships, at its largest (every optional field and
// panel shown), fits a 1366 x 768 screen with room for the title bar and
// frame a window manager adds, and shows every caption, combo text and key
// column whole. The windows are built and shown offscreen in a logged-in
// account set, under the program's style, font and default skin, as they
// open for the operator.
#include "testregistry.h"

#include "fixture.h"
#include "serverlistkit.h"

#include "accounts/inoutwindows.h"
#include "accounts/jxchz.h"
#include "accounts/jxcmx.h"
#include "accounts/ledgers.h"
#include "accounts/registrations.h"
#include "accounts/shdzdwindows.h"
#include "accounts/xsmlwindows.h"
#include "accounts/ywyxwindow.h"
#include "admin/about.h"
#include "admin/admin.h"
#include "admin/adminedit.h"
#include "admin/backupwin.h"
#include "admin/bbsj.h"
#include "admin/help.h"
#include "admin/mryt.h"
#include "admin/notepad.h"
#include "admin/passworddialog.h"
#include "admin/role.h"
#include "admin/sjjs.h"
#include "admin/sjql.h"
#include "admin/skin.h"
#include "admin/skinmanager.h"
#include "admin/skintheme.h"
#include "admin/wizard.h"
#include "admin/xtcs.h"
#include "admin/ztgl.h"
#include "app/loading.h"
#include "app/login.h"
#include "app/mainform.h"
#include "app/shellstyle.h"
#include "app/xtsd.h"
#include "core/sets/accountset.h"
#include "core/sets/serversets.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "docframe/docpickers.h"
#include "docframe/docwindow.h"
#include "masterdata/goods/spxxglbatch.h"
#include "masterdata/goods/spxxglpic.h"
#include "masterdata/lists/ckgl.h"
#include "masterdata/lists/codelist.h"
#include "masterdata/lists/dept.h"
#include "masterdata/partners/ghsgl.h"
#include "masterdata/goods/spxxglimport.h"
#include "masterdata/partners/khbj.h"
#include "masterdata/partners/khgl.h"
#include "masterdata/partners/partnertypes.h"
#include "masterdata/partners/partnerlist.h"
#include "masterdata/goods/picture.h"
#include "masterdata/goods/spxxglpic2.h"
#include "masterdata/goods/spxxglplimport.h"
#include "masterdata/goods/spxxglsele.h"
#include "masterdata/goods/cgjhgoodsadd.h"
#include "masterdata/goods/spxxgl.h"
#include "masterdata/goods/spxxgladd.h"
#include "masterdata/goods/spxxglclass.h"
#include "masterdata/goods/spxxglmodi.h"
#include "masterdata/goods/spxxglmove.h"
#include "masterdata/goods/tmdy.h"
#include "masterdata/lists/user.h"
#include "production/bmly.h"
#include "production/bmth.h"
#include "production/cpjg.h"
#include "production/cpjgbf.h"
#include "production/cpjgcx.h"
#include "production/plan.h"
#include "production/plancx.h"
#include "production/scrk.h"
#include "stock/bsby.h"
#include "stock/jxctjtb.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"
#include "stock/ledgertoolswin.h"
#include "stock/qcjz.h"
#include "trade/cgjh.h"
#include "trade/cgth.h"
#include "trade/spxs.h"
#include "trade/wxcx.h"
#include "trade/wxfk.h"
#include "trade/xsth.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/gridcolumn.h"
#include "ui/gridlayout.h"
#include "ui/keyentry.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <memory>

using namespace jxc;

namespace {

using Factory = std::function<QWidget *()>;

// The screen a window has to fit, less the title bar a window manager adds.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
// A window may be at most 736 pixels tall without its frame: 736 + 32 = 768 still passes, 737 does
// not.
constexpr int kTitleBar = 32;
// Applied to the minimum width of the windows whose row is flagged narrow, not to the size they
// open with.
constexpr int kNarrowWidth = 1024;

// Gives the push buttons too narrow for their captions as one joined line, empty when there are
// none, so a test can check the result for emptiness and print it as its message. It uses flat
// allowances; clippedTexts() asks the style for the real padding and looks at more kinds of
// widget.
QString clippedButtons(QWidget *window)
{
    QStringList clipped;
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    // isVisibleTo() asks whether the button would show once the window does, so a button on a tab
    // page that is not the current one is left out. The class test keeps tool buttons, check boxes
    // and radio buttons out while letting subclasses of QPushButton in.
    for (QAbstractButton *b : buttons) {
        if (!b->isVisibleTo(window) || b->text().isEmpty() || !b->inherits("QPushButton"))
            continue;
        // The '&' marks the shortcut letter and takes no width on the button, so it must not be
        // measured.
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        // A caption of 48 pixels needs 56, and with a 16 pixels wide icon 56 + 16 + 4 = 76. A
        // button 70 pixels wide is then reported with 70<76 behind its caption.
        int need = b->fontMetrics().horizontalAdvance(text) + 8;
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        if (b->width() < need)
            clipped << QStringLiteral("%1 \"%2\" %3<%4").arg(b->objectName(), text).arg(b->width()).arg(need);
    }
    return clipped.join(QStringLiteral(", "));
}

// The common form of a finding: the widget's object name, then the text in quotes. A widget
// without an object name leaves the name part empty, and the text alone has to identify it.
QString shown(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
}

// The room a push button leaves its caption inside its frame and padding.
int captionRoom(QPushButton *b)
{
    // The style works out the contents rectangle from an option like the one it paints from.
    // initFrom() fills in the geometry, state and font but knows nothing of the caption or icon,
    // so those are copied by hand.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    // The contents rectangle holds icon and caption together, so the icon and a gap of 4 pixels
    // come off. The result can be negative on a very narrow button, and then whatever caption it
    // has counts as clipped.
    if (!b->icon().isNull())
        room -= b->iconSize().width() + 4;
    return room;
}

// The room a combo box leaves the text it shows.
int comboRoom(QComboBox *c)
{
    // The edit field part of the combo box leaves out the frame and the drop-down arrow. Whether
    // the box is editable is passed on because a style may lay out the two kinds differently.
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
}

// What the operator cannot read whole in the window: push buttons whose
// caption runs past their padding, push buttons with neither caption nor
// icon, labels, check boxes and radio buttons narrower than their text,
// combo boxes narrower than an item, entry boxes too narrow for a word, and
// grid columns narrower than their caption, key content and footer.
QStringList clippedTexts(QWidget *window)
{
    // Walks from the widget up to the window, the window itself not asked, and fails on the first
    // hidden one. A widget laid out to no width at all counts as not shown rather than as clipped,
    // so it is not reported.
    QStringList clipped;
    const auto visible = [window](QWidget *w) {
        for (QWidget *p = w; p && p != window; p = p->parentWidget()) {
            if (!p->isVisible())
                return false;
        }
        return w->width() > 0;
    };
    // Here the caption is held against the room the style really leaves inside the padding, which
    // depends on the skin, not against a fixed margin as in clippedButtons().
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (!visible(b))
            continue;
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        // A button with nothing on it would pass the width test, since an empty text is 0 pixels
        // wide, so it is reported before that test and skips it.
        if (text.isEmpty() && b->icon().isNull()) {
            clipped << shown(b, QStringLiteral("(blank button)"));
            continue;
        }
        if (b->fontMetrics().horizontalAdvance(text) > captionRoom(b))
            clipped << shown(b, text);
    }
    // A tool button with an icon, or one set to show its icon only, can be read without its text
    // and is left alone. For the rest the size hint already counts the text, the padding and a
    // menu arrow.
    for (QToolButton *b : window->findChildren<QToolButton *>()) {
        if (visible(b) && !b->text().isEmpty() && b->icon().isNull()
            && b->toolButtonStyle() != Qt::ToolButtonIconOnly && b->width() < b->sizeHint().width())
            clipped << shown(b, b->text());
    }
    // Check boxes and radio buttons have no common base class narrower than QAbstractButton, so
    // one pass over the buttons picks both by class name. The size hint includes the indicator
    // beside the text.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if ((b->inherits("QCheckBox") || b->inherits("QRadioButton")) && visible(b) && !b->text().isEmpty()
            && b->width() < b->sizeHint().width())
            clipped << shown(b, b->text());
    }
    // A label that wraps grows taller instead of losing text, and a picture label has no text to
    // lose; neither can be judged by its width. The others draw on one line and need their full
    // size hint.
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (visible(l) && !l->wordWrap() && l->pixmap().isNull() && !l->text().isEmpty()
            && l->width() < l->sizeHint().width())
            clipped << shown(l, l->text());
    }
    // The closed box has to hold whichever item is chosen, so the items are measured one by one
    // and not just the current one. The first that does not fit is reported with both widths and
    // ends the search, giving one finding per box.
    for (QComboBox *c : window->findChildren<QComboBox *>()) {
        // A font box lists the machine's fonts, not the program's texts.
        if (!visible(c) || c->inherits("QFontComboBox"))
            continue;
        const int room = comboRoom(c);
        for (int i = 0; i < c->count(); ++i) {
            const int need = c->fontMetrics().horizontalAdvance(c->itemText(i));
            if (need > room) {
                clipped << shown(c, c->itemText(i)) + QStringLiteral(" %1>%2").arg(need).arg(room);
                break;
            }
        }
    }
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        // Entry boxes of their own (not the editors inside spin and combo boxes).
        QWidget *p = e->parentWidget();
        // Qt makes the inner editor of a spin box or an editable combo box a direct child of it,
        // so the parent's type tells the two cases apart. Read-only boxes are skipped too, as
        // nothing is typed into them.
        if (!visible(e) || e->isReadOnly() || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p))
            continue;
        // Four Chinese characters in the box's own font are the least an entry must have room for.
        // The whole width of the box is compared, frame included, so this catches boxes squeezed
        // by the layout rather than ones a few pixels short.
        const int word = e->fontMetrics().horizontalAdvance(QStringLiteral("一二三四"));
        if (e->width() < word)
            clipped << shown(e, QStringLiteral("(entry %1 px wide)").arg(e->width()));
    }
    // A grid gives two kinds of finding: a record count whose caption is held as a footer text of
    // its own, and a column now narrower than its minimum width. Hidden columns are not asked, and
    // a grid on a page that is not showing waits until the caller turns to that page.
    for (DataGrid *g : window->findChildren<DataGrid *>()) {
        if (!visible(g))
            continue;
        for (GridColumn *c : g->visibleColumns()) {
            // The row count stands in the cell of its caption.
            if (c->footerKind() == FooterKind::Text && c->footerPrefix().startsWith(QStringLiteral("记录数")))
                clipped << QStringLiteral("%1.%2 \"%3\" apart from its count").arg(g->objectName(), c->field(),
                                                                                    c->footerPrefix());
            if (c->width() < c->minimumWidth())
                clipped << QStringLiteral("%1.%2 \"%3\" %4<%5").arg(g->objectName(), c->field(), c->caption())
                               .arg(c->width()).arg(c->minimumWidth());
        }
    }
    return clipped;
}

// The tooltip the mouse resting at `pos` of `w` brings up ('' for none).
QString toolTipAt(QWidget *w, const QPoint &pos)
{
    // sendEvent() delivers the event before it returns, so the tooltip can be read at once without
    // waiting for the hover delay. The position is given twice, in the widget's own coordinates
    // and in the screen's, as a real tooltip event carries both.
    QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The room a cell leaves its text (the style's margins) and a footer cell.
constexpr int kCellTextMargins = 6;
// The wider of the two margins. The column checks further down use it for cells as well as
// footers, so a column that passes there has 3 pixels more than a cell needs.
constexpr int kFooterTextMargins = 9;

// The figures of `grid` in sight (number cells and footer figures) that
// show with digits missing and no sign of it. A figure shows either whole,
// in room enough for it, or cut with "…" after its leading characters,
// its whole text in its tooltip.
QStringList figuresCutSilently(DataGrid *grid)
{
    // Runs one check over the number cells and then the footer figure of each visible number
    // column. It compares the full text with the text the grid says it paints, against the part of
    // the cell really in sight. An empty result means that no figure loses digits without a sign.
    QStringList silent;
    QTableView *view = grid->view();
    const QAbstractItemModel *model = view->model();
    const QFontMetrics fm = view->fontMetrics();
    const QString mark(QChar(0x2026));
    // The footer is looked up by object name inside the view. A grid without one, or with it
    // hidden, has just its cells checked.
    auto *footer = view->findChild<QWidget *>(QStringLiteral("gridFooter"));
    const auto check = [&](QWidget *w, const QRect &inSight, int margins, const QString &text, const QString &shown,
                           const QString &what) {
        // A cell scrolled out of the viewport has an empty rectangle after clipping, and an empty
        // figure has no digits to lose.
        if (inSight.isEmpty() || text.isEmpty())
            return;
        // The grid claims to paint the figure whole, so the part in sight must be wide enough for
        // it. This catches a column that is itself wide enough but runs past the edge of the view.
        if (shown == text) {
            if (inSight.width() < fm.horizontalAdvance(text) + margins)
                silent << QStringLiteral("%1 \"%2\" whole in %3 px").arg(what, text).arg(inSight.width());
            return;
        }
        // A cut figure must end in the mark, begin as the full one does, and fit with the mark
        // included. "1,218,765,332.16" shown as "1,218,7…" passes: without its last character it
        // is "1,218,7", which the full text starts with. A figure that lost its leading digits
        // would fail.
        if (!shown.endsWith(mark) || !text.startsWith(shown.chopped(1))
            || fm.horizontalAdvance(shown) + margins > inSight.width())
            silent << QStringLiteral("%1 \"%2\" shown as \"%3\" in %4 px").arg(what, text, shown).arg(inSight.width());
        else if (toolTipAt(w, inSight.center()) != text)
            silent << QStringLiteral("%1 \"%2\" cut without its tooltip").arg(what, text);
    };
    for (GridColumn *c : grid->visibleColumns()) {
        // Text columns may be cut without misleading anyone; a number short of some digits reads
        // as another number.
        if (c->content() != GridColumn::Content::Number)
            continue;
        const QString what = grid->objectName() + QLatin1Char('.') + c->field();
        for (int r = 0; r < model->rowCount(); ++r) {
            // Clipping the cell to the viewport leaves the part the operator sees. A column half
            // behind the right edge is judged by that half.
            const QRect cell = view->visualRect(model->index(r, c->index())) & view->viewport()->rect();
            check(view->viewport(), cell, kCellTextMargins, grid->displayText(r, c->field()),
                  grid->shownText(r, c->field()), what);
        }
        if (!footer || !footer->isVisible())
            continue;
        // The footer is a separate widget with no cells to ask for, so the rectangle under a
        // column is put together from the header section's position and the column's width, then
        // clipped to the footer. The tooltip is later asked for at the middle of this rectangle.
        const QRect under = QRect(view->horizontalHeader()->sectionViewportPosition(c->index()), 0,
                                  view->columnWidth(c->index()), footer->height())
                            & footer->rect();
        check(footer, under, kFooterTextMargins, grid->footerText(c->field()), grid->shownFooterText(c->field()),
              what + QStringLiteral(" footer"));
    }
    return silent;
}

// The room an entry box leaves the text it shows.
int editRoom(QLineEdit *e)
{
    // initFrom() does not set the frame's line width, and the style needs it to work out the
    // contents, so it is read from the style here. Without it the room would come out too large.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    // With contents 100 pixels wide the text gets 100 - 4 - 1 = 95.
    return r.width() - 2 * 2 - 1;  // the box's own margins and its cursor
}

// With JXC_SHOT_DIR set, the whole screen with the window on it (its title
// bar and frame when a window manager runs) is saved there as a PNG.
void shootScreen(const QString &name)
{
    // Without the variable this returns before the wait, so ordinary runs do not lose 400 ms for
    // each picture. The tests that collect their findings call it before the final checks, so a
    // picture exists for a failing row as well.
    const QString dir = qEnvironmentVariable("JXC_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(400);  // the window manager places and frames the window
    // Window id 0 stands for the whole screen, which brings the frame and title bar into the
    // picture; grabbing the widget would leave them out.
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The program's look: its style and font, then the default skin.
void applyProgramLook()
{
    // The skin comes last, on top of the style and font, and its folder is set before a skin is
    // asked for by name. JXC_SOURCE_DIR has to be a string literal given by the build, since it is
    // joined to the path at compile time.
    applyShellStyle(*qApp);
    admin::SkinManager::instance().setSkinFolder(QStringLiteral(JXC_SOURCE_DIR "/skinfiles"));
    admin::SkinManager::instance().changeSkin(admin::kDefaultSkinName);
}

// The window at its largest: the bill of materials of the goods editors open.
void showLargest(QWidget *w)
{
    // Windows without this check box are left as they are, and so are those where it is hidden or
    // disabled, because the operator could not open the panel there either.
    if (auto *pl = w->findChild<QCheckBox *>(QStringLiteral("chkPl")); pl && pl->isVisibleTo(w) && pl->isEnabled())
        pl->setChecked(true);
    // Opening the panel changes what the layout needs. The pending layout work has to run first,
    // or the caller would measure the window as it was before.
    QCoreApplication::processEvents();
}

} // namespace

// Data-driven tests over the program's windows. The data functions hand out factories rather than
// windows, so each row builds a fresh window inside its test and destroys it at the end, whether
// the row passes or fails. The members are shared by the whole run: set up in initTestCase(), they
// must outlive the windows that use them.
class TestWindowSizes : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Null unless the run is on a server.
    std::unique_ptr<jxctest::ListedServerSet> m_listed;
    // Answers the program's questions during the run, so that a window asking something as it
    // opens does not wait for an operator.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Handed as a plain pointer to the windows that add and edit operators, which is why it lives
    // here and not in a test.
    std::unique_ptr<admin::OperatorLogic> m_operators;
    // The same for the windows that add, edit, back up and restore account sets.
    std::unique_ptr<AccountSetLogic> m_accountSets;

private Q_SLOTS:
    // The order matters. The account set comes first because the queries below run on it, the
    // login context next, then the parameters and the look, so that the first window built already
    // finds them in place.
    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        // The login window connects the first set it offers: on server runs
        // the test's set, listed as the only one.
        if (jxctest::onServer())
            m_listed = std::make_unique<jxctest::ListedServerSet>(m_set->serverDatabase());
        m_prompter = std::make_unique<ScriptedPrompter>();
        // No is the answer that leaves things as they are, so a window that asks before doing
        // something does not go ahead with it.
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        LoginContext &c = ctx();
        c.gAdminName = QStringLiteral("admin");
        // The operator's and role's keys are read from the set instead of being written in here,
        // so they match whatever keys the fresh set gave them.
        c.gAdminSn = db::getSqlValue(QStringLiteral("select a_sn from jxc_admin where a_name='admin'"));
        c.gRoleSn = db::getSqlValue(QStringLiteral("select r_sn from jxc_admin where a_name='admin'"));
        // Logged in to the test's set as a login leaves it: the login window
        // then keeps the connection of the set logged in to (a change of
        // operator) instead of closing it after reading its operators.
        if (jxctest::onServer())
            c.gZtDbName = serverSetCode(m_set->serverDatabase());
        // Has to come before the parameters are set below: loading afterwards would put the stored
        // values back over them.
        loadParameters();
        // Every optional field on and every price shown: the windows at
        // their tallest and their grids at their widest.
        for (const char *column : {"cs_ys", "cs_huojia", "cs_chandi"})
            c.setParam(QString::fromLatin1(column), QStringLiteral("1"));
        // Without these two, price columns could be missing and the widest grids would go
        // unmeasured.
        c.gShowCostPrice = true;
        c.gShowSalePrice = true;
        // Sizes depend on font, style and skin, so the look is in place before any window is
        // built.
        applyProgramLook();
        m_operators = std::make_unique<admin::OperatorLogic>();
        m_accountSets = std::make_unique<AccountSetLogic>();
    }
    // Released in the reverse order of creation, the account set last, since the other objects
    // were set up while it was there. Done here by hand because the test object itself may outlive
    // the run.
    void cleanupTestCase()
    {
        m_accountSets.reset();
        m_operators.reset();
        m_prompter.reset();
        m_listed.reset();
        m_set.reset();
    }

    // One row for each window, with its factory and whether it must also fit the narrow screen. A
    // new window needs a row here to be covered at all; showsEveryTextWhole() uses the same rows.
    void fitsTheScreen_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("narrow");
        // These go down to a 1024 pixels wide screen as well.
        static const QStringList narrow = QStringLiteral(
            "TF_MainForm TF_Login TF_Loading TF_Xtsd TF_About TF_Rjbz TF_Mryt TF_Bqjl TF_Skin TF_Xtcs TF_Admin TF_Admin_Add TF_Admin_Modi TF_Role TF_Role_Add TF_PwdModi TF_Ztgl TF_Ztgl_Add TF_Ztgl_Modi TF_Ztgl_BackUp TF_Ztgl_Restore TF_Backup TF_Backup2 TF_Sjql TF_Guide TF_Nzjs TF_Bbsj TF_GridMsg TF_Spxxgl TF_Spxxgl_Add TF_Spxxgl_Modi TF_Spxxgl_Class TF_Spxxgl_Move TF_Spxxgl_Pfj TF_Spxxgl_Dele TF_Spxxgl_JmModi TF_Spxxgl_Import TF_Spxxgl_PlImport TF_Spxxgl_Sele TF_Spxxgl_Pic TF_Spxxgl_Pic2 TF_Cgjh_Goods_Add TF_Tmdy TF_Tmdy_Modi TF_Dwgl TF_Dwgl_Add TF_Color TF_Color_Add TF_HJxx TF_Hjxx_Add TF_Ghsgl TF_Ghsgl_Add TF_Ghsgl_Modi TF_Ghsgl_Search TF_Ghsgl_Import TF_Ghsgl_Jm TF_Ghsgl_Type TF_Khgl TF_Khgl_Add TF_Khgl_Modi TF_Khgl_Search TF_Khgl_Import TF_Khgl_Type TF_Khgl_Type_Sele TF_Zone TF_Khbj TF_Khbj_Sele TF_Ckgl TF_Ckgl_Add TF_Ckgl_Modi TF_Ckgl_Search TF_User TF_User_Add TF_User_Modi TF_User_Search TF_Dept TF_Dept_Sele TF_Cgjh TF_Cgjh_Add TF_Cgjh_Sele TF_Cgjh_Check TF_User2 TF_PrinSele").split(QLatin1Char(' '));
        // The row's name decides the flag: it is looked up as a whole entry of the list. TF_Cgjh
        // is listed and gets the 1024 check; TF_Cgth is not and has to fit 1366 only. A misspelt
        // name does not fail, it just loses the narrow check.
        const auto add = [](const char *name, Factory f) {
            QTest::newRow(name) << f << narrow.contains(QLatin1String(name));
        };
        // Nothing is built here: the lambdas run when a test calls make(), once for each row and
        // test.
        add("TF_Cktj", [] { return new accounts::TF_Cktj; });
        add("TF_Cktktj", [] { return new accounts::TF_Cktktj; });
        add("TF_Rkthtj", [] { return new accounts::TF_Rkthtj; });
        add("TF_Rktj", [] { return new accounts::TF_Rktj; });
        add("TF_Jxchz", [] { return new accounts::TF_Jxchz; });
        add("TF_Jxcmx", [] { return new accounts::TF_Jxcmx; });
        add("TF_Yfkgl", [] { return new accounts::TF_Yfkgl; });
        add("TF_Yskgl", [] { return new accounts::TF_Yskgl; });
        add("TF_Yfkdj", [] { return new accounts::TF_Yfkdj; });
        add("TF_Yfkfk", [] { return new accounts::TF_Yfkfk; });
        add("TF_Yskdj", [] { return new accounts::TF_Yskdj; });
        add("TF_Ysksk", [] { return new accounts::TF_Ysksk; });
        add("TF_Fhdzd", [] { return new accounts::TF_Fhdzd; });
        add("TF_Shdzd", [] { return new accounts::TF_Shdzd; });
        add("TF_Fhcb", [] { return new accounts::TF_Fhcb; });
        add("TF_Xsmltj", [] { return new accounts::TF_Xsmltj; });
        add("TF_Ywyxstj", [] { return new accounts::TF_Ywyxstj; });
        add("TF_Ywyxstj_Cx", [] { return new accounts::TF_Ywyxstj_Cx; });
        add("TF_About", [] { return new admin::TF_About; });
        add("TF_Admin", [] { return new admin::TF_Admin; });
        add("TF_Backup", [] { return new admin::TF_Backup; });
        add("TF_Backup2", [] { return new admin::TF_Backup2; });
        add("TF_Bbsj", [] { return new admin::TF_Bbsj; });
        add("TF_Rjbz", [] { return new admin::TF_Rjbz; });
        add("TF_Mryt", [] { return new admin::TF_Mryt; });
        add("TF_Bqjl", [] { return new admin::TF_Bqjl; });
        add("TF_PwdModi", [] { return new admin::TF_PwdModi; });
        add("TF_Role", [] { return new admin::TF_Role; });
        add("TF_Role_Add", [] { return new admin::TF_Role_Add; });
        add("TF_Nzjs", [] { return new admin::TF_Nzjs; });
        add("TF_Sjql", [] { return new admin::TF_Sjql; });
        add("TF_Skin", [] { return new admin::TF_Skin; });
        add("TF_Guide", [] { return new admin::TF_Guide; });
        add("TF_Xtcs", [] { return new admin::TF_Xtcs; });
        add("TF_Ztgl", [] { return new admin::TF_Ztgl; });
        add("TF_Loading", [] { return new TF_Loading; });
        add("TF_Login", [] { return new TF_Login; });
        add("TF_MainForm", [] { return new TF_MainForm; });
        add("TF_Xtsd", [] { return new TF_Xtsd; });
        add("TF_PrinSele", [] { return new docframe::TF_PrinSele; });
        add("TF_User2", [] { return new docframe::TF_User2; });
        add("TF_Spxxgl_Dele", [] { return new masterdata::TF_Spxxgl_Dele; });
        add("TF_Spxxgl_JmModi", [] { return new masterdata::TF_Spxxgl_JmModi; });
        add("TF_Spxxgl_Pfj", [] { return new masterdata::TF_Spxxgl_Pfj; });
        add("TF_Spxxgl_Pic", [] { return new masterdata::TF_Spxxgl_Pic; });
        add("TF_Ckgl", [] { return new masterdata::TF_Ckgl; });
        add("TF_Ckgl_Add", [] { return new masterdata::TF_Ckgl_Add; });
        add("TF_Ckgl_Modi", [] { return new masterdata::TF_Ckgl_Modi; });
        add("TF_Ckgl_Search", [] { return new masterdata::TF_Ckgl_Search; });
        add("TF_Color", [] { return new masterdata::TF_Color; });
        add("TF_Color_Add", [] { return new masterdata::TF_Color_Add; });
        add("TF_Dwgl", [] { return new masterdata::TF_Dwgl; });
        add("TF_Dwgl_Add", [] { return new masterdata::TF_Dwgl_Add; });
        add("TF_HJxx", [] { return new masterdata::TF_HJxx; });
        add("TF_Hjxx_Add", [] { return new masterdata::TF_Hjxx_Add; });
        add("TF_Dept", [] { return new masterdata::TF_Dept; });
        add("TF_Dept_Sele", [] { return new masterdata::TF_Dept_Sele; });
        add("TF_Ghsgl", [] { return new masterdata::TF_Ghsgl; });
        add("TF_Ghsgl_Add", [] { return new masterdata::TF_Ghsgl_Add; });
        add("TF_Ghsgl_Import", [] { return new masterdata::TF_Ghsgl_Import; });
        add("TF_Ghsgl_Modi", [] { return new masterdata::TF_Ghsgl_Modi; });
        add("TF_Ghsgl_Search", [] { return new masterdata::TF_Ghsgl_Search; });
        add("TF_Spxxgl_Import", [] { return new masterdata::TF_Spxxgl_Import; });
        add("TF_Khbj", [] { return new masterdata::TF_Khbj; });
        add("TF_Khbj_Sele", [] { return new masterdata::TF_Khbj_Sele; });
        add("TF_Khgl", [] { return new masterdata::TF_Khgl; });
        add("TF_Khgl_Add", [] { return new masterdata::TF_Khgl_Add; });
        add("TF_Khgl_Import", [] { return new masterdata::TF_Khgl_Import; });
        add("TF_Khgl_Modi", [] { return new masterdata::TF_Khgl_Modi; });
        add("TF_Khgl_Search", [] { return new masterdata::TF_Khgl_Search; });
        add("TF_Ghsgl_Type", [] { return new masterdata::TF_Ghsgl_Type; });
        add("TF_Khgl_Type", [] { return new masterdata::TF_Khgl_Type; });
        add("TF_Khgl_Type_Sele", [] { return new masterdata::TF_Khgl_Type_Sele; });
        add("TF_Zone", [] { return new masterdata::TF_Zone; });
        add("TF_Ghsgl_Jm", [] { return new masterdata::TF_Ghsgl_Jm; });
        add("TF_Spxxgl_Pic2", [] { return new masterdata::TF_Spxxgl_Pic2; });
        add("TF_Spxxgl_PlImport", [] { return new masterdata::TF_Spxxgl_PlImport; });
        add("TF_Spxxgl_Sele", [] { return new masterdata::TF_Spxxgl_Sele; });
        add("TF_Cgjh_Goods_Add", [] { return new masterdata::TF_Cgjh_Goods_Add; });
        add("TF_Spxxgl", [] { return new masterdata::TF_Spxxgl; });
        add("TF_Spxxgl_Add", [] { return new masterdata::TF_Spxxgl_Add; });
        add("TF_Spxxgl_Class", [] { return new masterdata::TF_Spxxgl_Class; });
        add("TF_Spxxgl_Modi", [] { return new masterdata::TF_Spxxgl_Modi; });
        add("TF_Spxxgl_Move", [] { return new masterdata::TF_Spxxgl_Move; });
        add("TF_Tmdy", [] { return new masterdata::TF_Tmdy; });
        add("TF_Tmdy_Modi", [] { return new masterdata::TF_Tmdy_Modi; });
        add("TF_User", [] { return new masterdata::TF_User; });
        add("TF_User_Add", [] { return new masterdata::TF_User_Add; });
        add("TF_User_Modi", [] { return new masterdata::TF_User_Modi; });
        add("TF_User_Search", [] { return new masterdata::TF_User_Search; });
        add("TF_Bmly", [] { return new production::TF_Bmly; });
        add("TF_Bmly_Add", [] { return new production::TF_Bmly_Add; });
        add("TF_Bmly_Sele", [] { return new production::TF_Bmly_Sele; });
        add("TF_Bmth", [] { return new production::TF_Bmth; });
        add("TF_Bmth_Add", [] { return new production::TF_Bmth_Add; });
        add("TF_Bmth_Sele", [] { return new production::TF_Bmth_Sele; });
        add("TF_Cpjg", [] { return new production::TF_Cpjg; });
        add("TF_Cpjg_Add", [] { return new production::TF_Cpjg_Add; });
        add("TF_Cpjg_Sele", [] { return new production::TF_Cpjg_Sele; });
        add("TF_Cpjg_Bf", [] { return new production::TF_Cpjg_Bf; });
        add("TF_Cpjgcx", [] { return new production::TF_Cpjgcx; });
        add("TF_Plan", [] { return new production::TF_Plan; });
        add("TF_Plan_Add", [] { return new production::TF_Plan_Add; });
        add("TF_Plan_Sele", [] { return new production::TF_Plan_Sele; });
        add("TF_PlanCx", [] { return new production::TF_PlanCx; });
        add("TF_Scrk", [] { return new production::TF_Scrk; });
        add("TF_Sctk", [] { return new production::TF_Sctk; });
        add("TF_Bsby", [] { return new stock::TF_Bsby; });
        add("TF_Bsby_Cx", [] { return new stock::TF_Bsby_Cx; });
        add("TF_Jxctj_Tb", [] { return new stock::TF_Jxctj_Tb; });
        add("TF_Kcbj", [] { return new stock::TF_Kcbj; });
        add("TF_Kccx", [] { return new stock::TF_Kccx; });
        add("TF_Kccx_Jj", [] { return new stock::TF_Kccx_Jj; });
        add("TF_Kcdb", [] { return new stock::TF_Kcdb; });
        add("TF_Kcdb_Cx", [] { return new stock::TF_Kcdb_Cx; });
        add("TF_Kcpd", [] { return new stock::TF_Kcpd; });
        add("TF_Kcpd_Add", [] { return new stock::TF_Kcpd_Add; });
        add("TF_Kcpd_Sele", [] { return new stock::TF_Kcpd_Sele; });
        add("TF_Kccx_Js", [] { return new stock::TF_Kccx_Js; });
        add("TF_Kccx_Tb", [] { return new stock::TF_Kccx_Tb; });
        add("TF_kccx_Hd", [] { return new stock::TF_kccx_Hd; });
        add("TF_Qcjz", [] { return new stock::TF_Qcjz; });
        add("TF_Qcjz_Add", [] { return new stock::TF_Qcjz_Add; });
        add("TF_Qcjz_Pl", [] { return new stock::TF_Qcjz_Pl; });
        add("TF_Cgjh", [] { return new trade::TF_Cgjh; });
        add("TF_Cgjh_Add", [] { return new trade::TF_Cgjh_Add; });
        add("TF_Cgjh_Sele", [] { return new trade::TF_Cgjh_Sele; });
        add("TF_Cgth", [] { return new trade::TF_Cgth; });
        add("TF_Cgth_Add", [] { return new trade::TF_Cgth_Add; });
        add("TF_Cgth_Sele", [] { return new trade::TF_Cgth_Sele; });
        add("TF_Price", [] { return new trade::TF_Price; });
        add("TF_Spxs", [] { return new trade::TF_Spxs; });
        add("TF_Spxs_Add", [] { return new trade::TF_Spxs_Add; });
        add("TF_Spxs_Add2", [] { return new trade::TF_Spxs_Add2; });
        add("TF_Spxs_Clsele", [] { return new trade::TF_Spxs_Clsele; });
        add("TF_Spxs_Sele", [] { return new trade::TF_Spxs_Sele; });
        add("TF_Spxs_Sele2", [] { return new trade::TF_Spxs_Sele2; });
        add("TF_Wxcx", [] { return new trade::TF_Wxcx; });
        add("TF_Wxfk", [] { return new trade::TF_Wxfk; });
        add("TF_Xsth", [] { return new trade::TF_Xsth; });
        add("TF_Xsth_Add", [] { return new trade::TF_Xsth_Add; });
        add("TF_Xsth_Sele", [] { return new trade::TF_Xsth_Sele; });
        add("TF_GridMsg", [] { return new TF_GridMsg; });
        // These windows take a logic object in their constructor. The lambda captures the test
        // object and reads the pointer when it is called, so the objects from initTestCase() have
        // to be there by then.
        add("TF_Admin_Add", [this] { return new admin::TF_Admin_Add(m_operators.get()); });
        add("TF_Admin_Modi", [this] { return new admin::TF_Admin_Modi(m_operators.get()); });
        add("TF_Ztgl_Add", [this] { return new admin::TF_Ztgl_Add(m_accountSets.get()); });
        add("TF_Ztgl_Modi", [this] { return new admin::TF_Ztgl_Modi(m_accountSets.get()); });
        add("TF_Ztgl_BackUp", [this] { return new admin::TF_Ztgl_BackUp(m_accountSets.get()); });
        add("TF_Ztgl_Restore", [this] { return new admin::TF_Ztgl_Restore(m_accountSets.get()); });
        add("TF_Cgjh_Check", [] { return new trade::TF_Cgjh_Check(0); });
    }
    // Opens the window, brings it to its largest, and checks three things in turn: the size
    // against the screen, the minimum width for narrow rows, and the button captions at the size
    // it ends up with.
    void fitsTheScreen()
    {
        QFETCH(Factory, make);
        // Owned here because QVERIFY leaves the function on failure; the window is destroyed on
        // that path too.
        std::unique_ptr<QWidget> w(make());
        w->show();
        // The result is kept and not checked at once: a window that closes itself while opening
        // never becomes exposed, and that case is let through below before the check.
        const bool exposed = QTest::qWaitForWindowExposed(w.get());
        if (!w->isVisible())
            return;  // closed itself at once: nothing to edit without a record handed over
        QVERIFY(exposed);
        // Before measuring, since the opened panel can make the window need more height than it
        // opened with.
        showLargest(w.get());
        // The size the window takes: its own, or what its layout needs.
        const QSize size = w->size().expandedTo(w->minimumSizeHint());
        QVERIFY2(size.width() <= kScreenWidth && size.height() + kTitleBar <= kScreenHeight,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // And it goes down to a 1024 pixels wide screen.
        QFETCH(bool, narrow);
        // Two things can keep a window wide: what its layout needs and a minimum set on the window
        // itself. Both must allow 1024, or it could not be narrowed that far.
        if (narrow)
            QVERIFY2(w->minimumSizeHint().width() <= kNarrowWidth && w->minimumWidth() <= kNarrowWidth,
                 qPrintable(QStringLiteral("at least %1 wide").arg(w->minimumSizeHint().width())));
        // Shown at that size, its buttons show their captions whole.
        w->resize(size);
        QCoreApplication::processEvents();
        shootScreen(QString::fromLatin1(QTest::currentDataTag()));
        // Turning the pages serves the pictures alone, so it is left out of runs without a picture
        // folder. The first page is already in the picture above; index 1 is saved with the ending
        // _tab2.
        if (!qEnvironmentVariableIsEmpty("JXC_SHOT_DIR")) {
            if (auto *tabs = w->findChild<QTabWidget *>(); tabs && tabs->isVisible()) {
                for (int i = 1; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    shootScreen(QStringLiteral("%1_tab%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(i + 1));
                }
            }
        }
        const QString clipped = clippedButtons(w.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
        w->hide();
    }

    // The same windows and factories. The rows carry the narrow column too, which this test does
    // not fetch.
    void showsEveryTextWhole_data() { fitsTheScreen_data(); }
    // Collects what clippedTexts() finds in the window as it opens, then on the other pages of its
    // tabs, then with each drop panel open, and fails once with the whole list. Hidden widgets are
    // not measured, hence the walk through the states.
    void showsEveryTextWhole()
    {
        // At the size it opens with, on every page of its tabs.
        QFETCH(Factory, make);
        std::unique_ptr<QWidget> w(make());
        w->show();
        const bool exposed = QTest::qWaitForWindowExposed(w.get());
        if (!w->isVisible())
            return;
        QVERIFY(exposed);
        QCoreApplication::processEvents();
        QStringList clipped = clippedTexts(w.get());
        // Covers nested tab widgets as well: one that lies on a page not now showing is passed
        // over.
        for (QTabWidget *tabs : w->findChildren<QTabWidget *>()) {
            if (!tabs->isVisibleTo(w.get()))
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                // The current page was measured before the loop. A hidden or disabled page is one
                // the operator cannot open in this state.
                if (i == current || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                clipped << clippedTexts(w.get());
            }
            // Back to the page the window opened with, so that the next tab widget and the panels
            // are judged in the opening state and not on the last page visited.
            tabs->setCurrentIndex(current);
        }
        // And its drop panels, opened one at a time.
        for (QFrame *panel : w->findChildren<QFrame *>(Qt::FindDirectChildrenOnly)) {
            // Drop panels are known by their name and by being hidden now, and are looked for
            // among the window's direct children only. A panel already in sight was measured with
            // the window.
            if (!panel->objectName().startsWith(QStringLiteral("RzPanel")) || panel->isVisible())
                continue;
            // Raised because it opens over other widgets, then laid out before measuring; until it
            // is first shown its children may not have their real sizes. It is hidden again so
            // that the next panel is measured without it.
            panel->show();
            panel->raise();
            QCoreApplication::processEvents();
            clipped << clippedTexts(w.get());
            panel->hide();
        }
        // Widgets outside the tabs and panels are measured again on every pass, so one clipped
        // label would be listed once for each.
        clipped.removeDuplicates();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        w->hide();
    }

    // What the operator sees of the amounts: in the picked goods of every
    // goods browser, after picks of four-, six- and eight-digit amounts (an
    // eight-digit total), and in the opening stock of 期初建帐, every key
    // column (prices, quantities, amounts, codes) stands whole inside the
    // grid's visible width, not cut by its edge nor behind its scroll bar,
    // each figure of its cells and of its footer whole in it. A pick of ten
    // digits goes past that room: whatever figure has too little room then
    // shows cut with "…", its whole text in its tooltip, never cut silently.
    void keyColumnsInsideTheGrid_data()
    {
        // The second column is the object name of the grid to check, which differs between
        // windows: the picked goods are in cxGrid1View in most of them, in cxGridSele in
        // TF_Bmth_Add.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("grid");
        const auto add = [](const char *name, const char *grid, Factory f) {
            QTest::newRow(name) << f << QString::fromLatin1(grid);
        };
        add("TF_Cgjh_Add", "cxGrid1View", [] { return new trade::TF_Cgjh_Add; });
        add("TF_Cgth_Add", "cxGrid1View", [] { return new trade::TF_Cgth_Add; });
        add("TF_Spxs_Add", "cxGrid1View", [] { return new trade::TF_Spxs_Add; });
        add("TF_Spxs_Add2", "cxGrid1View", [] { return new trade::TF_Spxs_Add2; });
        add("TF_Xsth_Add", "cxGrid1View", [] { return new trade::TF_Xsth_Add; });
        add("TF_Kcpd_Add", "cxGrid1View", [] { return new stock::TF_Kcpd_Add; });
        add("TF_Bmly_Add", "cxGrid1View", [] { return new production::TF_Bmly_Add; });
        add("TF_Cpjg_Add", "cxGrid1View", [] { return new production::TF_Cpjg_Add; });
        add("TF_Plan_Add", "cxGrid1View", [] { return new production::TF_Plan_Add; });
        add("TF_Bmth_Add", "cxGridSele", [] { return new production::TF_Bmth_Add; });
        add("TF_Qcjz", "cxGridView", [] { return new stock::TF_Qcjz; });
    }
    // Works in two rounds on one window. First come picks whose figures have to stand whole in
    // columns wholly in sight, then one pick too large for that, whose figures may be cut but not
    // silently. The findings of both rounds are kept until the test rows are deleted again.
    void keyColumnsInsideTheGrid()
    {
        QFETCH(Factory, make);
        QFETCH(QString, grid);
        // Goods of four- and six-digit prices.
        db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,gc_sn,g_jy,g_kc,"
                                   "g_pjjj,g_jj,g_sj) values ('WA','宽度商品甲','KDA','箱','标准','','1000',0,3,2345.67,"
                                   "2345.67,2345.67),('WB','宽度商品乙','KDB','箱','标准','','1000',0,3,123456.78,"
                                   "123456.78,123456.78),('WC','宽度商品丙','KDC','箱','标准','','1000',0,3,123456.78,"
                                   "123456.78,123456.78)"));
        // The join without a condition between goods and warehouses gives each of the three goods
        // a stock of 3 in every warehouse, so the goods are there whichever warehouse a window
        // opens on.
        db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) select g.g_sn,c.ck_sn,3,g.g_pjjj "
                                   "from jxc_goods g,jxc_ckxx c where g.g_sn in ('WA','WB','WC')"));
        std::unique_ptr<QWidget> w(make());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The picks as a pick leaves them (the browsers start with none).
        const QString pick = QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,t_ph,a_name) values "
                                            "(?,?,?,?,1,'',?)");
        const auto addPick = [&pick](const char *goods, double price, double quantity, double amount) {
            db::execSql(pick, {QString::fromLatin1(goods), price, quantity, amount, ctx().gAdminName});
        };
        // The amounts are price times quantity: 3 x 123456.78 = 370370.34 and 720 x 123456.78 =
        // 88888881.6. The three add up to 89261597.61, so a footer total keeps to eight digits
        // before the point.
        addPick("WA", 2345.67, 1, 2345.67);
        addPick("WB", 123456.78, 3, 370370.34);
        addPick("WC", 123456.78, 720, 88888881.6);
        auto *g = w->findChild<DataGrid *>(grid);
        QVERIFY(g);
        // The rows went in behind the window's back, so the grid has to read them again before
        // anything is measured.
        g->reload();
        QTest::qWait(50);
        // Guards the checks below: on an empty grid they would pass without having looked at a
        // figure.
        QVERIFY(g->rowCount() >= 3);
        shootScreen(QStringLiteral("%1_amounts").arg(QString::fromLatin1(QTest::currentDataTag())));
        QTableView *view = g->view();
        const QFontMetrics fm = view->fontMetrics();
        // The viewport leaves out a vertical scroll bar standing beside it, so a column ending
        // behind the bar counts as cut.
        const int visible = view->viewport()->width();
        QStringList cut;
        for (GridColumn *c : g->visibleColumns()) {
            // Names and remarks may run past the edge or be cut; the key columns may not.
            if (c->content() == GridColumn::Content::Text || c->content() == GridColumn::Content::Remark)
                continue;
            // In the viewport's coordinates: a left edge below 0 has been scrolled out, a right
            // edge past the visible width is cut off. The whole column must be in between.
            const int left = view->columnViewportPosition(c->index());
            const int right = left + view->columnWidth(c->index());
            if (left < 0 || right > visible || c->width() < c->minimumWidth())
                cut << QStringLiteral("%1 \"%2\" %3..%4 of %5 (needs %6)")
                           .arg(c->field(), c->caption())
                           .arg(left)
                           .arg(right)
                           .arg(visible)
                           .arg(c->minimumWidth());
            // The full texts are measured here and not what the grid paints, so a figure the grid
            // would cut with its mark is a failure in this round.
            QStringList figures{g->footerText(c->field())};
            for (int r = 0; r < g->rowCount(); ++r)
                figures << g->displayText(r, c->field());
            for (const QString &figure : std::as_const(figures)) {
                if (c->width() < fm.horizontalAdvance(figure) + kFooterTextMargins)
                    cut << QStringLiteral("%1 \"%2\" in %3 px").arg(c->field(), figure).arg(c->width());
            }
        }
        // Past the room: a pick of ten digits.
        addPick("WC", 123456.78, 9872, 1218765332.16);
        g->reload();
        QTest::qWait(50);
        shootScreen(QStringLiteral("%1_ten_digits").arg(QString::fromLatin1(QTest::currentDataTag())));
        const QStringList silent = figuresCutSilently(g);
        // The window goes first, then the rows it showed. The two checks come after the deletes
        // because a failing check returns at once, and the next row inserts goods under the same
        // codes.
        w.reset();
        db::execSql(QStringLiteral("delete from jxc_tempspxf"));
        db::execSql(QStringLiteral("delete from jxc_kcsp where g_sn in ('WA','WB','WC')"));
        db::execSql(QStringLiteral("delete from jxc_goods where g_sn in ('WA','WB','WC')"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QStringLiteral("; "))));
    }

    // The amounts under the lines of the document windows (the sales desk's
    // 应收金额 and 实收金额, the others' 应付金额, 实付金额 or 总金额) at the
    // size the window opens with: an eight-digit amount stands whole with
    // its ￥ and separators; a larger one shows cut with "…", its whole text
    // in its tooltip.
    void amountBoxesShowEightDigits_data()
    {
        // The factory alone: the boxes have the same object names in all these windows, so the
        // test looks them up itself.
        QTest::addColumn<Factory>("make");
        const auto add = [](const char *name, Factory f) { QTest::newRow(name) << f; };
        add("TF_Spxs", [] { return new trade::TF_Spxs; });
        add("TF_Xsth", [] { return new trade::TF_Xsth; });
        add("TF_Cgjh", [] { return new trade::TF_Cgjh; });
        add("TF_Cgth", [] { return new trade::TF_Cgth; });
        add("TF_Bmly", [] { return new production::TF_Bmly; });
        add("TF_Scrk", [] { return new production::TF_Scrk; });
    }
    // Puts two amounts in turn into each amount box: one that has to fit, then a larger one that
    // may be cut if it shows it. The value is set on the box directly, so no document lines are
    // needed.
    void amountBoxesShowEightDigits()
    {
        QFETCH(Factory, make);
        std::unique_ptr<QWidget> w(make());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        QStringList cut;
        int boxes = 0;
        // A window may have one of the two boxes or both. A missing or hidden one is passed over,
        // and the count makes sure that at least one was really tested.
        for (const char *name : {"tyfje", "tsfje"}) {
            auto *box = w->findChild<CurrencyEdit *>(QLatin1String(name));
            if (!box || !box->isVisible())
                continue;
            ++boxes;
            box->setValue(99999999.99);
            // Looks for the digits with their separators inside the text, which leaves room for
            // the currency sign in front. If they are not there the width means nothing, so that
            // is checked first.
            if (!box->text().contains(QStringLiteral("99,999,999.99")))
                cut << QStringLiteral("%1 shows \"%2\"").arg(box->objectName(), box->text());
            else if (box->fontMetrics().horizontalAdvance(box->text()) > editRoom(box))
                cut << QStringLiteral("%1 \"%2\" in %3 px").arg(box->objectName(), box->text()).arg(editRoom(box));
            box->setValue(1234567890.12);
            // text() gives the full amount and shownText() what the box paints; the cut is judged
            // by comparing the two.
            const QString whole = box->text();
            const QString shown = box->shownText();
            if (box->fontMetrics().horizontalAdvance(whole) <= editRoom(box))
                continue;  // room enough for ten digits too
            // The same rule as for the grids: the mark at the end, the leading characters kept,
            // and the result inside the room. "￥1,234,5…" is accepted for "￥1,234,567,890.12"; a
            // shortened amount without the mark is not.
            if (!shown.endsWith(QChar(0x2026)) || !whole.startsWith(shown.chopped(1))
                || box->fontMetrics().horizontalAdvance(shown) > editRoom(box))
                cut << QStringLiteral("%1 \"%2\" shown as \"%3\"").arg(box->objectName(), whole, shown);
            else if (toolTipAt(box, box->rect().center()) != whole)
                cut << QStringLiteral("%1 \"%2\" cut without its tooltip").arg(box->objectName(), whole);
        }
        // Taken after the loop, so the picture has the ten-digit amounts in the boxes.
        shootScreen(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("_amount_boxes"));
        QVERIFY(boxes > 0);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The amount columns of the document windows' lines and of the stock
    // ledger detail (进销存明细表), at the size the window opens with: with
    // eight-digit amounts (and six-digit prices and quantities) each figure,
    // in its cells and in the footer, stands whole once its column is in sight.
    void amountColumnsWholeAtTheDefaultSize_data()
    {
        // A window can stand here twice with different grids: TF_Cpjg has a row for cxGridView and
        // another for its second grid, cxGridView2.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("grid");
        const auto add = [](const char *name, const char *grid, Factory f) {
            QTest::newRow(name) << f << QString::fromLatin1(grid);
        };
        add("TF_Spxs", "cxGridView", [] { return new trade::TF_Spxs; });
        add("TF_Xsth", "cxGridView", [] { return new trade::TF_Xsth; });
        add("TF_Cgjh", "cxGridView", [] { return new trade::TF_Cgjh; });
        add("TF_Cgth", "cxGridView", [] { return new trade::TF_Cgth; });
        add("TF_Kcdb", "cxGridView", [] { return new stock::TF_Kcdb; });
        add("TF_Bsby", "cxGridView", [] { return new stock::TF_Bsby; });
        add("TF_Bmly", "cxGridView", [] { return new production::TF_Bmly; });
        add("TF_Bmth", "cxGridView", [] { return new production::TF_Bmth; });
        add("TF_Scrk", "cxGridView", [] { return new production::TF_Scrk; });
        add("TF_Sctk", "cxGridView", [] { return new production::TF_Sctk; });
        add("TF_Cpjg", "cxGridView", [] { return new production::TF_Cpjg; });
        add("TF_Cpjg materials", "cxGridView2", [] { return new production::TF_Cpjg; });
        add("TF_Plan", "cxGridView", [] { return new production::TF_Plan; });
        add("TF_Jxcmx", "cxGrid1View", [] { return new accounts::TF_Jxcmx; });
    }
    // Fills the grid with large figures in one of two ways: a document window gets made-up lines
    // set straight into its grid, while the ledger detail reads real ledger rows from the
    // database. Then the figures of each visible number column are held against the column's
    // width.
    void amountColumnsWholeAtTheDefaultSize()
    {
        QFETCH(Factory, make);
        QFETCH(QString, grid);
        // The ledger detail lists the month's ledger: a receipt and a sale
        // of eight-digit amounts.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,gc_sn,g_jy,g_kc,"
                                   "g_pjjj,g_jj,g_sj) values ('WM','宽度商品丁','KDM','箱','标准','','1000',0,20,"
                                   "123456.78,123456.78,123456.78)"));
        // The warehouse's code and name come from the first warehouse of the set, so the entries
        // belong to one that exists. The bound values are, in order: kind, document number, date,
        // quantity, amount, cost, stock after, stock amount after, stock before, stock amount
        // before, and the date again.
        const QString ledger = QStringLiteral(
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,dw_name,gl_dj,gl_cbj,gl_sl,gl_zje,gl_zcb,"
            "gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,a_name,ck_sn,ck_name,ghs_name,gl_checker,gl_chkrq) "
            "select ?,?,?,'WM','宽度商品丁','箱',123456.78,123456.78,?,?,?,?,123456.78,?,?,?,'admin',ck_sn,ck_name,"
            "'宽度单位','admin',? from jxc_ckxx order by ck_sn limit 1");
        // From nothing to 720 pieces: 720 x 123456.78 = 88888881.6, which is the amount, the cost
        // and the stock amount at once.
        db::execSql(ledger, {QStringLiteral("cj"), QStringLiteral("CJ00000000001"), today, 720, 88888881.6, 88888881.6,
                             720, 88888881.6, 0, 0, today});
        // Follows on from the receipt: 700 x 123456.78 = 86419746.0 leaves 720 - 700 = 20 pieces
        // worth 2469135.6. The last pair repeats the stock as the receipt left it.
        db::execSql(ledger, {QStringLiteral("xs"), QStringLiteral("XS00000000001"), today, 700, 86419746.0, 86419746.0,
                             20, 2469135.6, 720, 88888881.6, today});
        std::unique_ptr<QWidget> w(make());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *g = w->findChild<DataGrid *>(grid);
        QVERIFY(g);
        // The lines of a document: the kind's amounts of eight digits, its
        // other figures of six.
        QStringList amounts;
        // Which columns hold amounts is taken from the document kind's own definitions, so a
        // column added there is filled with eight digits here without a change to the test.
        if (auto *doc = qobject_cast<docframe::DocWindow *>(w.get())) {
            const docframe::ColumnDefs &defs =
                grid == QLatin1String("cxGridView2") ? doc->kind().secondEntryColumns : doc->kind().entryColumns;
            for (const docframe::ColumnDef &d : defs) {
                if (d.role == docframe::ColumnRole::Amount)
                    amounts << d.field;
            }
            QStringList fields;
            QList<QVariantList> rows{{}, {}};
            // Covers the hidden columns too. Fields and values are added in the same pass, so the
            // n-th value of a row belongs to the n-th field, as setRows() is given them.
            for (GridColumn *c : g->columns()) {
                fields << c->field();
                const bool amount = amounts.contains(c->field());
                const bool figure = c->content() == GridColumn::Content::Number;
                // The first row has the largest figures, the second small ones. Added up, an
                // amount column makes 88888881.6 + 2345.67 = 88891227.27, so a total still has
                // eight digits before the point.
                rows[0] << (amount ? QVariant(88888881.6) : figure ? QVariant(123456.78) : QVariant(QStringLiteral("WB")));
                rows[1] << (amount ? QVariant(2345.67) : figure ? QVariant(720.0) : QVariant(QStringLiteral("宽度商品乙")));
            }
            g->setRows(fields, rows);
        } else {
            // The ledger has no column definitions to ask, so its amounts are known by their
            // caption. Here the list only proves that such columns are in sight.
            for (GridColumn *c : g->visibleColumns()) {
                if (c->caption().contains(QStringLiteral("金额")))
                    amounts << c->field();
            }
        }
        QTest::qWait(50);
        // Both guards keep the test from passing on nothing: a grid without its two rows, or one
        // where no amount column was found.
        QVERIFY(g->rowCount() >= 2);
        QVERIFY(!amounts.isEmpty());
        shootScreen(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("_amount_columns"));
        QTableView *view = g->view();
        const QFontMetrics fm = view->fontMetrics();
        QStringList cut;
        // The column's own width is compared, not the part in sight: these grids may scroll
        // sideways, and a column beyond the edge is in order as long as it is wide enough.
        // keyColumnsInsideTheGrid() is stricter and wants its columns inside the view as well.
        for (GridColumn *c : g->visibleColumns()) {
            if (c->content() != GridColumn::Content::Number)
                continue;
            QStringList figures{g->footerText(c->field())};
            for (int r = 0; r < g->rowCount(); ++r)
                figures << g->displayText(r, c->field());
            for (const QString &figure : std::as_const(figures)) {
                if (c->width() < fm.horizontalAdvance(figure) + kFooterTextMargins)
                    cut << QStringLiteral("%1 \"%2\" in %3 px").arg(c->field(), figure).arg(c->width());
            }
        }
        // The window is destroyed and the rows are deleted before the check, which returns at once
        // when it fails; the next row inserts the same goods code again.
        w.reset();
        db::execSql(QStringLiteral("delete from jxc_goodslist where g_sn='WM'"));
        db::execSql(QStringLiteral("delete from jxc_goods where g_sn='WM'"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::newRow("TF_Spxxgl_Add") << Factory([] { return new masterdata::TF_Spxxgl_Add; });
        QTest::newRow("TF_Cgjh_Goods_Add") << Factory([] { return new masterdata::TF_Cgjh_Goods_Add; });
        QTest::newRow("TF_Ghsgl_Add") << Factory([] { return new masterdata::TF_Ghsgl_Add; });
        QTest::newRow("TF_Khgl_Add") << Factory([] { return new masterdata::TF_Khgl_Add; });
        QTest::newRow("TF_Ckgl_Add") << Factory([] { return new masterdata::TF_Ckgl_Add; });
        QTest::newRow("TF_User_Add") << Factory([] { return new masterdata::TF_User_Add; });
    }
    // Builds the expected order from fieldsInReadingOrder(), walks the form with real Tab key
    // presses, and compares the two lists of names.
    void tabFollowsReadingOrder()
    {
        // Tab, and Enter with it, walks a record editor's fields as the form
        // reads: row by row, left to right.
        QFETCH(Factory, make);
        std::unique_ptr<QWidget> w(make());
        w->show();
        // Key presses go to the widget with the focus, and a window has to be active before one of
        // its widgets can hold it.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QList<QWidget *> fields;
        // Tab does not stop at hidden or disabled fields, so they are taken out of the expected
        // order too.
        for (QWidget *f : fieldsInReadingOrder(w.get())) {
            if (f->isVisible() && f->isEnabled())
                fields << f;
        }
        // An order of one or two fields would prove little; this also stops the walk on an empty
        // list, which has no first field.
        QVERIFY(fields.size() > 3);
        // A field made of several widgets passes the focus to an editor inside it, so the focused
        // widget is traced back to the field around it. A widget that belongs to no field is
        // returned as it is, and its name then shows up in the comparison as a stray stop.
        const auto fieldOf = [&fields](QWidget *focus) -> QWidget * {
            for (QWidget *f : fields) {
                if (f == focus || f->isAncestorOf(focus))
                    return f;
            }
            return focus;
        };
        fields.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked;
        // Notes where the focus is before pressing Tab, so the first field is in the list and as
        // many stops are noted as there are fields. The last press moves on from the last field
        // and is not looked at.
        for (int i = 0; i < fields.size(); ++i) {
            walked << fieldOf(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Names are compared instead of pointers so that a failure says which field came out of
        // turn.
        QStringList expected, actual;
        for (QWidget *f : fields)
            expected << f->objectName();
        for (QWidget *f : walked)
            actual << f->objectName();
        QCOMPARE(actual, expected);
    }

    void mainWindowReflowsAt1024()
    {
        // At 1024 pixels wide the tiles take fewer columns: none overlaps
        // another and none reaches past the panel.
        TF_MainForm w;
        QVERIFY(w.minimumSizeHint().width() <= 1024);
        // One window goes from wide to narrow, so the second round shows that tiles already laid
        // out in many columns move into fewer.
        for (int width : {1366, 1024}) {
            w.resize(width, 700);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            for (int module = 1; module <= 7; ++module) {
                w.showModule(module);
                QTest::qWait(20);  // the layouts settle
                // Looked up again after each change of module, so the checks use the panel that
                // belongs to the module now shown.
                auto *panel = w.findChild<QScrollArea *>(QStringLiteral("scrollPanels"));
                QVERIFY(panel);
                // The tiles take fewer columns rather than scroll sideways.
                QVERIFY2(!panel->horizontalScrollBar()->isVisible(), qPrintable(QString("module %1").arg(module)));
                QList<QRect> tiles;
                for (QAbstractButton *b : panel->findChildren<QAbstractButton *>()) {
                    // Tiles sit in different parents, so their places are mapped to the panel's
                    // coordinates to be comparable. Buttons the panel keeps hidden are left out;
                    // their old places could overlap others.
                    if (b->isVisibleTo(panel) && b->parentWidget()->isVisibleTo(panel))
                        tiles << QRect(b->mapTo(panel, QPoint(0, 0)), b->size());
                }
                QVERIFY(!tiles.isEmpty());
                for (int i = 0; i < tiles.size(); ++i) {
                    // right() of a QRect is the last pixel inside it, so a tile ending exactly at
                    // the panel's edge passes: at 900 with a width of 124 it gives 1023, below
                    // 1024.
                    QVERIFY2(tiles.at(i).right() < panel->width(), qPrintable(QString("module %1").arg(module)));
                    // Starting at i + 1 compares each pair once and no tile with itself. Tiles
                    // that touch without sharing a pixel do not intersect.
                    for (int j = i + 1; j < tiles.size(); ++j)
                        QVERIFY2(!tiles.at(i).intersects(tiles.at(j)), qPrintable(QString("module %1").arg(module)));
                }
            }
        }
    }

    void loginOpensCentred()
    {
        // The login opens over the middle of the screen, not of the main
        // window that is still hidden behind it.
        TF_MainForm form;
        // The login window is taken from the main window, which is built but not shown, as it is
        // when the program starts. It is only hidden at the end, not deleted here.
        TF_Login *login = form.loginDialog();
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        const QPoint middle = login->screen()->availableGeometry().center();
        // The frame's centre is used, so a title bar added by a window manager counts as part of
        // the window.
        const QPoint centre = login->frameGeometry().center();
        // The two distances are added together and may make 2 pixels: one off in each direction
        // passes. The centre of an even width or height falls between two pixels and is rounded.
        QVERIFY2((centre - middle).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 for %3,%4").arg(centre.x()).arg(centre.y()).arg(middle.x()).arg(middle.y())));
        login->hide();
    }

    void designerLauncherWraps()
    {
        // The launcher's groups wrap into more rows as the window narrows;
        // its groups never reach past the window's right edge.
        admin::TF_Bbsj w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The number of columns at the opening width, kept to compare with the number after
        // narrowing.
        const int wide = w.groupColumns();
        w.resize(1024, 700);
        QCoreApplication::processEvents();
        // Fewer columns are demanded only when there were four or more to begin with: 4 must drop
        // to 3 or less, while 3 may stay 3 because they can already fit into 1024.
        QVERIFY(w.groupColumns() < wide || wide < 4);
        // The group's right edge is mapped into the window's coordinates, since a group may lie
        // inside other containers. The title in the message tells which group sticks out.
        for (QGroupBox *group : w.findChildren<QGroupBox *>())
            QVERIFY2(group->mapTo(&w, QPoint(group->width(), 0)).x() <= w.width(), qPrintable(group->title()));
        QVERIFY(clippedButtons(&w).isEmpty());
    }
};

// Hands the class to the test registry. The class with its Q_OBJECT stands in a source file and
// not in a header, so the moc output has to be included after it or the slots would have no
// meta-object code.
JXC_TEST_CLASS(TestWindowSizes)
#include "tst_windowsizes.moc"

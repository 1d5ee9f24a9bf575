// The main window's navigation without widgets: the seven module groups,
// the function buttons of their panels, the shortcut column and the top
// bar, each with its rights tests, its refusal text and the window it opens.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace jxc {

class WindowRegistry;

// One rights test: granted when any of the positions of the group is "1"
// (one role query per test).
struct RightTest {
    QString group;
    QList<int> positions;
};

enum class ButtonAction {
    OpenWindow,        // test the rights, then open `window`
    OpenWithReturn,    // the purchase and sales hand-over (`window`, then `returnWindow`)
    ChangeOperator,    // the login dialog in change-of-operator mode
    Exit,              // close the main window (the exit question)
};

struct NavButton {
    QString objectName;      // "btn_Menu1_Btn1"
    int module = 0;          // 1..7: the panel it sits on; 0: shortcut column; -1: top bar
    QString window;          // "TF_Cgjh"
    QString returnWindow;    // "TF_Cgth" for OpenWithReturn
    QList<RightTest> tests;  // all must pass, in order; empty: no right needed
    QString refusal;         // the item of the refusal text ("采购入库！")
    ButtonAction action = ButtonAction::OpenWindow;
    QString caption;         // for buttons without a window
    bool wxzfLayout = false;  // statistics panel: shown only with cs_wxzf on
    bool plainLayout = false; // statistics panel: shown only with cs_wxzf off
};

struct NavModule {
    int number = 0;        // 1..7 (menu<n>_btn, RzPanel_Menu<n>)
    QString buttonName;    // "menu1_btn"
    QString panelName;     // "RzPanel_Menu1"
    QString groupName;     // "入库管理"
    QStringList shortcuts; // the shortcut buttons this module shows
};

// The modules in the order of the left column.
const QList<NavModule> &navModules();
const NavModule *navModule(int number);
// Every button: the panels' function buttons in panel order, then the
// shortcut column (btn_Menu1_Right1... RightA), then the top bar.
const QList<NavButton> &navButtons();
const NavButton *navButton(const QString &objectName);
QList<NavButton> panelButtons(int module);
QList<NavButton> shortcutButtons();
QList<NavButton> topBarButtons();

// What a button shows: the caption of the window it opens.
QString buttonCaption(const NavButton &button, const WindowRegistry &registry);

// Runs the rights tests of a button in order; on the first refusal shows
// "您没有权限进行<item>" (dispMsg) and returns false.
bool passesRights(const NavButton &button);

// Runs a window button: its rights tests, then its window through the
// registry. Buttons of the other actions return false here.
bool runButton(const NavButton &button, WindowRegistry &registry);

} // namespace jxc

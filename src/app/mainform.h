// The main window TF_MainForm: module buttons on the left switch the panels
// of function tiles in the centre; a shortcut column on the right, a top bar
// and the status bar complete it. It runs the login before it shows, the
// after-login timer (tip of the day, today's reminders), the backup timer,
// the keys F1 (help), F2 (screen lock) and Esc (exit), and the exit path.
#pragma once

#include "app/windowregistry.h"

#include <QMainWindow>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace jxc {

class TF_Login;
class TF_Xtsd;

class TF_MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_MainForm(QWidget *parent = nullptr);
    ~TF_MainForm() override;

    // The first showing: the first skin of jxc_skin, then the login dialog.
    // False when the dialog closed without a login (the program ends).
    bool startUp();

    WindowRegistry &registry() { return m_registry; }
    TF_Login *loginDialog();
    TF_Xtsd *screenLock();
    QTimer *afterLoginTimer() const { return Timer1; }
    QTimer *backupTimer() const { return TimerBackUp; }

    // Shows a module's panel and its shortcut buttons (1..7).
    void showModule(int number);
    int currentModule() const { return m_currentModule; }

    // Starts the backup timer when automatic backup is on with an interval
    // of gBackSj hours; keeps a running countdown unless the interval
    // changed; stops it when automatic backup is off or the interval is 0.
    void updateBackupTimer();

    // What the confirmed exit does last (QCoreApplication::quit unless
    // replaced).
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

public Q_SLOTS:
    void Timer1Timer();
    void TimerBackUpTimer();
    void openHelp();           // F1
    void lockScreen();         // F2
    void changeOperator();     // btn_Login
    void RzStatusPane_HelpClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;  // the panel's width sets its tile columns
    bool m_restyling = false;
    void keyPressEvent(QKeyEvent *event) override;  // F1 help, F2 lock, Esc exit, Alt+digit module
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    QWidget *buildHeader();
    QWidget *buildModuleColumn();
    QWidget *buildShortcutColumn();
    void buildStatusBar();
    void layoutPanel(int module);
    int tileColumnsFor(int width) const;
    void formActivate();
    void afterLogin();
    void setStatusPanes();
    void updateClock();
    void onNavButton(const QString &objectName);
    // The keyboard in the panels: arrows between modules and tiles.
    QList<QAbstractButton *> shownTiles() const;
    bool focusFirstTile();
    bool moveByKey(QAbstractButton *from, int key);

    WindowRegistry m_registry;
    TF_Login *m_login = nullptr;
    TF_Xtsd *m_lock = nullptr;
    std::function<void()> m_terminate;
    bool m_loggedIn = false;
    bool m_exiting = false;
    int m_currentModule = 0;

    QStackedWidget *m_panels = nullptr;
    QWidget *m_panelViewport = nullptr;  // the scrolled view of the panels
    int m_tileColumns = 0;
    QHash<int, QWidget *> m_panelPages;
    QHash<int, QGridLayout *> m_panelGrids;
    QHash<QString, QAbstractButton *> m_buttons;
    QButtonGroup *m_moduleGroup = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_company = nullptr;

    QTimer *Timer1 = nullptr;
    QTimer *TimerBackUp = nullptr;
    QTimer *m_clockTimer = nullptr;
    QLabel *RzStatusPane_Rj = nullptr;
    QLabel *RzStatusPane_Admin = nullptr;
    QLabel *RzStatusPane_Ip = nullptr;
    QLabel *RzClockStatus = nullptr;
    QPushButton *RzStatusPane_Help = nullptr;
    QLabel *RzStatusPane_Btns = nullptr;
};

} // namespace jxc

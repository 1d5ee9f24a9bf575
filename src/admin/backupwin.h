// The backup window TF_Backup ("备份/恢复数据库", pages "备份数据" and
// "恢复数据") and its reduced twin TF_Backup2 ("备份当前数据库") that the
// getting-started wizard opens.
#pragma once

#include "admin/backupwinlogic.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace jxc::admin {

// The explanation panel of both windows, shown over the page by the
// information picture and closed by "关闭(Esc)" or Esc.
class BackupExplanation;

// Runs a backup or restore under a progress animation: `timer` moves `bar`
// on while `work` runs. The animation never runs on behind a message of the
// work: before any message the timer stops and the bar shows the outcome as
// far as the work has told it through `settled` (full when done, empty when
// failed or not yet told). When the work fails (false or an exception) the
// bar goes back to 0, so a failure never shows a full bar. Returns what
// `work` returned.
using SettledWork = std::function<bool(const std::function<void(bool)> &settled)>;
bool runWithProgress(QProgressBar *bar, QTimer *timer, const SettledWork &work);
bool runWithProgress(QProgressBar *bar, QTimer *timer, const std::function<bool()> &work);

class TF_Backup : public QDialog {
    Q_OBJECT
public:
    explicit TF_Backup(QWidget *parent = nullptr);

    BackupSettings settings() const;  // what the backup page shows

public Q_SLOTS:
    void btnOKClick();
    void btnExitClick();
    void btnBackClick();     // folder picker
    void btnRestoreClick();  // file picker
    void chkAutoClick();
    void cxPageChange();
    void Timer1Timer();
    void Image1Click();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    QProgressBar *currentBar() const;

    BackupLogic m_logic;
    QTabWidget *cxPage = nullptr;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnBack = nullptr;
    QCheckBox *chkAuto = nullptr;
    QSpinBox *spnHours = nullptr;
    QComboBox *cbDays = nullptr;
    QCheckBox *chkExit = nullptr;
    QProgressBar *pbBackup = nullptr;
    QLabel *Image1 = nullptr;
    QLineEdit *edtRestore = nullptr;
    QPushButton *btnRestore = nullptr;
    QProgressBar *pbRestore = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
    QTimer *Timer1 = nullptr;
    BackupExplanation *pnlInfo = nullptr;
};

class TF_Backup2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Backup2(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnOKClick();
    void btnExitClick();
    void btnBackClick();
    void Image1Click();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();

    BackupLogic m_logic;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnBack = nullptr;
    QCheckBox *chkExit = nullptr;
    QProgressBar *pbBackup = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
    QTimer *Timer1 = nullptr;
    BackupExplanation *pnlInfo = nullptr;
};

} // namespace jxc::admin

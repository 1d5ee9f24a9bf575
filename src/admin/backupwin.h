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

// What both windows share: the backup folder with its picker, the
// backup-on-exit box, the backup's progress bar moved on by the timer, the
// information picture and its explanation, the OK and exit buttons, a fresh
// form at every show and the keys (F5 runs OK; Esc closes the explanation
// while it shows).
class BackupDialog : public QDialog {
    Q_OBJECT
public Q_SLOTS:
    virtual void btnOKClick() = 0;
    void btnExitClick();
    void btnBackClick();  // folder picker
    void Timer1Timer();
    void Image1Click();
    void btnCloseClick();

protected:
    explicit BackupDialog(QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    virtual void formActivate() = 0;
    // The bar the timer moves on.
    virtual QProgressBar *currentBar() const { return pbBackup; }

    // The folder field and its picker (edtPath, btnBack) on `page`.
    QWidget *makeFolderRow(QWidget *page);
    // The backup-on-exit box, the backup's progress bar and the information
    // picture (chkExit, pbBackup, Image1) on `page`.
    void makeExitAndProgress(QWidget *page);
    // The window's pages `pages` above the OK and exit buttons, `width` by
    // `height`; then the explanation and the timer, and the shared wiring.
    void finishLayout(QTabWidget *pages, int width, int height);

    BackupLogic m_logic;
    QTabWidget *cxPage = nullptr;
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

class TF_Backup : public BackupDialog {
    Q_OBJECT
public:
    explicit TF_Backup(QWidget *parent = nullptr);

    BackupSettings settings() const;  // what the backup page shows

public Q_SLOTS:
    void btnOKClick() override;
    void btnRestoreClick();  // file picker
    void chkAutoClick();
    void cxPageChange();

protected:
    void formActivate() override;
    QProgressBar *currentBar() const override;

private:
    QCheckBox *chkAuto = nullptr;
    QSpinBox *spnHours = nullptr;
    QComboBox *cbDays = nullptr;
    QLineEdit *edtRestore = nullptr;
    QPushButton *btnRestore = nullptr;
    QProgressBar *pbRestore = nullptr;
};

class TF_Backup2 : public BackupDialog {
    Q_OBJECT
public:
    explicit TF_Backup2(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnOKClick() override;

protected:
    void formActivate() override;
};

} // namespace jxc::admin

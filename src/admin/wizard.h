// The getting-started wizard TF_Guide ("使用向导"), opened from the data
// clean-up window: five pages (use, firm's name block, clean-up, basic data,
// stock), one shown at a time.
#pragma once

#include "admin/wizardlogic.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace jxc::admin {

class TF_Backup2;

// The windows of page 4 are the main window's own (created once, shared):
// the shell opens them by name ("TF_Admin", "TF_Ghsgl", "TF_Khgl",
// "TF_Spxxgl", "TF_Xtcs"), modally, without a rights test.
struct WizardHooks {
    std::function<void(const QString &windowName, QWidget *parent)> openWindow;
};
WizardHooks &wizardHooks();

// The maker's short name in the wizard's title and footer.
inline const QString kMakerShortName = QStringLiteral("澄翊");

class TF_Guide : public QDialog {
    Q_OBJECT
public:
    explicit TF_Guide(QWidget *parent = nullptr);

    int currentPage() const;  // 0 to 4
    QString titleText() const;
    QString footerText() const;
    TF_Backup2 *backupWindow();
    // How the backup window is shown: exec() unless replaced (tests).
    void setBackupShow(std::function<void(QDialog *)> show) { m_showBackup = std::move(show); }

public Q_SLOTS:
    void btnOK1Click();
    void btnNext2Click();
    void btnNext3Click();
    void btnNext4Click();
    void btnFinishClick();
    void showPage(int page);
    void backupLinkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();
    void setCompanyVaue();
    QWidget *buildPage1();
    QWidget *buildPage2();
    QWidget *buildPage3();
    QWidget *buildPage4();
    QWidget *buildPage5();
    QWidget *pageFrame(const QString &note, QWidget *content, const QList<QPushButton *> &buttons);
    QPushButton *navButton(const char *name, const QString &text);
    WizardCleanup cleanupChoice() const;

    QStackedWidget *pcGuide = nullptr;
    QList<QLabel *> m_steps;
    QLabel *lblTitle = nullptr;
    QLabel *lblFooter = nullptr;
    QRadioButton *rbDemo = nullptr;
    QRadioButton *rbReal = nullptr;
    QPushButton *btnOK1 = nullptr;
    QLineEdit *c_name = nullptr;
    QLineEdit *c_jc = nullptr;
    QLineEdit *c_tele = nullptr;
    QLineEdit *c_address = nullptr;
    QList<QRadioButton *> m_cleanup;  // in the order of WizardCleanup
    QLabel *lblBackup = nullptr;
    TF_Backup2 *m_backup = nullptr;
    std::function<void(QDialog *)> m_showBackup;
};

} // namespace jxc::admin

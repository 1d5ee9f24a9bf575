// The account-set manager TF_Ztgl ("帐套管理") with its dialogs
// TF_Ztgl_Add ("建立新帐套"), TF_Ztgl_Modi ("修改帐套"), TF_Ztgl_BackUp
// ("帐套数据备份到文件") and TF_Ztgl_Restore ("从备份文件恢复帐套数据").
// The logic is AccountSetLogic (core/accountset.h).
#pragma once

#include "core/accountset.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace jxc {
class DataGrid;
}

namespace jxc::admin {

class TF_Ztgl_Add;
class TF_Ztgl_Modi;
class TF_Ztgl_BackUp;
class TF_Ztgl_Restore;

class TF_Ztgl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl(QWidget *parent = nullptr);
    ~TF_Ztgl() override;

    DataGrid *grid() const { return cxGrid; }
    AccountSetLogic &logic() { return m_logic; }
    // The set of the focused row.
    std::optional<AccountSet> currentSet() const;

    TF_Ztgl_Add *addDialog();
    TF_Ztgl_Modi *modiDialog();
    TF_Ztgl_BackUp *backupDialog();
    TF_Ztgl_Restore *restoreDialog();
    // How the dialogs are shown: exec() unless replaced (tests).
    void setDialogShow(std::function<int(QDialog *)> show) { m_show = std::move(show); }

public Q_SLOTS:
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_ExitClick();
    void actBackupClick();   // "备份帐套数据到文件(&Y)"
    void actRestoreClick();  // "从帐套备份文件恢复数据(&Z)"
    void openList();         // the list again (after a dialog)

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int showDialog(QDialog *dialog);

    AccountSetLogic m_logic;
    DataGrid *cxGrid = nullptr;
    QPushButton *btn_Add = nullptr;
    QPushButton *btn_Modi = nullptr;
    QPushButton *btn_Backup = nullptr;
    QPushButton *btn_Dele = nullptr;
    QPushButton *btn_Exit = nullptr;
    QMenu *pmBackup = nullptr;
    QAction *actBackup = nullptr;
    QAction *actRestore = nullptr;
    TF_Ztgl_Add *m_add = nullptr;
    TF_Ztgl_Modi *m_modi = nullptr;
    TF_Ztgl_BackUp *m_backup = nullptr;
    TF_Ztgl_Restore *m_restore = nullptr;
    std::function<int(QDialog *)> m_show;
};

class TF_Ztgl_Add : public QDialog {
    Q_OBJECT
public:
    TF_Ztgl_Add(AccountSetLogic *logic, QWidget *parent = nullptr);
    QLineEdit *nameEdit() const { return edtName; }
    QLineEdit *noteEdit() const { return edtNote; }
    qint64 addedId() const { return m_added; }

public Q_SLOTS:
    void saveValue();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AccountSetLogic *m_logic;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    qint64 m_added = 0;
};

class TF_Ztgl_Modi : public QDialog {
    Q_OBJECT
public:
    TF_Ztgl_Modi(AccountSetLogic *logic, QWidget *parent = nullptr);
    void setSet(const AccountSet &set);
    QLineEdit *nameEdit() const { return edtName; }
    QLineEdit *noteEdit() const { return edtNote; }
    QCheckBox *defaultBox() const { return chkDefault; }

public Q_SLOTS:
    void saveValue();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AccountSetLogic *m_logic;
    AccountSet m_set;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtNote = nullptr;
    QCheckBox *chkDefault = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_Ztgl_BackUp : public QDialog {
    Q_OBJECT
public:
    TF_Ztgl_BackUp(AccountSetLogic *logic, QWidget *parent = nullptr);
    void setSet(const AccountSet &set);
    QLineEdit *pathEdit() const { return edtPath; }

public Q_SLOTS:
    void btnOKClick();
    void btnPathClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AccountSetLogic *m_logic;
    AccountSet m_set;
    QLabel *lblName = nullptr;
    QLabel *lblNote = nullptr;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnPath = nullptr;
    QProgressBar *pbBackup = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_Ztgl_Restore : public QDialog {
    Q_OBJECT
public:
    TF_Ztgl_Restore(AccountSetLogic *logic, QWidget *parent = nullptr);
    void setSet(const AccountSet &set);
    QLineEdit *fileEdit() const { return edtFile; }

public Q_SLOTS:
    void btnOKClick();
    void btnFileClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AccountSetLogic *m_logic;
    AccountSet m_set;
    QLabel *lblName = nullptr;
    QLabel *lblNote = nullptr;
    QLineEdit *edtFile = nullptr;
    QPushButton *btnFile = nullptr;
    QProgressBar *pbRestore = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace jxc::admin

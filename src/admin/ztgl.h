// The account-set manager TF_Ztgl ("帐套管理") with its dialogs
// TF_Ztgl_Add ("建立新帐套"), TF_Ztgl_Modi ("修改帐套"), TF_Ztgl_BackUp
// ("帐套数据备份到文件"), TF_Ztgl_Restore ("从备份文件恢复帐套数据") and
// TF_Ztgl_Server ("数据库服务器": the server of this machine). The list
// shows the local sets and, beside them, the sets on the server.
// The logic is AccountSetLogic (core/accountset.h).
#pragma once

#include "core/sets/accountset.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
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
class TF_Ztgl_Server;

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
    TF_Ztgl_Server *serverDialog();
    // How the dialogs are shown: exec() unless replaced (tests).
    void setDialogShow(std::function<int(QDialog *)> show) { m_show = std::move(show); }

public Q_SLOTS:
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_ExitClick();
    void actBackupClick();   // "备份帐套数据到文件(&Y)"
    void actRestoreClick();  // "从帐套备份文件恢复数据(&Z)"
    // "复制本机帐套到数据库服务器(&S)": a new server set holding the local
    // set's books (asked first; the local set stays as it is).
    void actCopyToServerClick();
    void btn_ServerClick();  // "数据库服务器"
    // "在用电脑(&W)": the other desks working in the focused server set.
    void btn_DesksClick();
    void openList();         // the list again (after a dialog)

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int showDialog(QDialog *dialog);
    void showServerState();
    void selectSet(bool onServer, qint64 id);

    AccountSetLogic m_logic;
    DataGrid *cxGrid = nullptr;
    QPushButton *btn_Add = nullptr;
    QPushButton *btn_Modi = nullptr;
    QPushButton *btn_Backup = nullptr;
    QPushButton *btn_Dele = nullptr;
    QPushButton *btn_Exit = nullptr;
    QPushButton *btn_Server = nullptr;
    QPushButton *btn_Desks = nullptr;
    QLabel *lblServer = nullptr;
    QMenu *pmBackup = nullptr;
    QAction *actBackup = nullptr;
    QAction *actRestore = nullptr;
    QAction *actCopyToServer = nullptr;
    TF_Ztgl_Add *m_add = nullptr;
    TF_Ztgl_Modi *m_modi = nullptr;
    TF_Ztgl_BackUp *m_backup = nullptr;
    TF_Ztgl_Restore *m_restore = nullptr;
    TF_Ztgl_Server *m_server = nullptr;
    std::function<int(QDialog *)> m_show;
};

class TF_Ztgl_Add : public QDialog {
    Q_OBJECT
public:
    TF_Ztgl_Add(AccountSetLogic *logic, QWidget *parent = nullptr);
    QLineEdit *nameEdit() const { return edtName; }
    QLineEdit *noteEdit() const { return edtNote; }
    // "建在服务器上": enabled when the server's list is connected.
    QCheckBox *serverBox() const { return chkServer; }
    qint64 addedId() const { return m_added; }
    bool addedOnServer() const { return m_addedOnServer; }

public Q_SLOTS:
    void saveValue();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AccountSetLogic *m_logic;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtNote = nullptr;
    QCheckBox *chkServer = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    qint64 m_added = 0;
    bool m_addedOnServer = false;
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

// The two dialogs that move an account set to or from a file: the set's
// name and note, the path with its picker, a progress bar, OK and cancel.
// Each names its widgets and says which path it picks and what it does
// with it; F5 runs OK, and a done move closes the dialog.
class SetFileDialog : public QDialog {
    Q_OBJECT
public:
    void setSet(const AccountSet &set);

public Q_SLOTS:
    void btnOKClick();
    void btnPickClick();

protected:
    // The names and words of a dialog.
    struct Words {
        const char *formName;    // TF_Ztgl_BackUp
        QString caption;         // "帐套数据备份到文件"
        const char *editName;    // edtPath
        const char *pickerName;  // btnPath
        const char *barName;     // pbBackup
        QString pathCaption;     // "备份路径："
    };
    SetFileDialog(AccountSetLogic *logic, const Words &words, QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;
    // The path picked from `current`; '' when the picker was cancelled.
    virtual QString pickPath(const QString &current) = 0;
    // Moves the set to or from `path`; true when done.
    virtual bool transfer(const QString &path) = 0;

    AccountSetLogic *m_logic;
    AccountSet m_set;
    QLabel *lblName = nullptr;
    QLabel *lblNote = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_picker = nullptr;
    QProgressBar *m_bar = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Backs the set up into a folder (edtPath, btnPath, pbBackup).
class TF_Ztgl_BackUp : public SetFileDialog {
    Q_OBJECT
public:
    TF_Ztgl_BackUp(AccountSetLogic *logic, QWidget *parent = nullptr);
    QLineEdit *pathEdit() const { return m_path; }

protected:
    QString pickPath(const QString &current) override;
    bool transfer(const QString &path) override;
};

// Restores the set from a backup file (edtFile, btnFile, pbRestore).
class TF_Ztgl_Restore : public SetFileDialog {
    Q_OBJECT
public:
    TF_Ztgl_Restore(AccountSetLogic *logic, QWidget *parent = nullptr);
    QLineEdit *fileEdit() const { return m_path; }

protected:
    QString pickPath(const QString &current) override;
    bool transfer(const QString &path) override;
};

// The server of this machine: host, port, the list database, user, TLS
// mode and the pinned certificate; the password typed here is kept for the
// run only. "不使用服务器" forgets the server.
class TF_Ztgl_Server : public QDialog {
    Q_OBJECT
public:
    TF_Ztgl_Server(AccountSetLogic *logic, QWidget *parent = nullptr);
    // Shows the server kept in the master database (or empty fields).
    void load();
    QLineEdit *hostEdit() const { return edtHost; }
    QSpinBox *portEdit() const { return spnPort; }
    QLineEdit *databaseEdit() const { return edtDatabase; }
    QLineEdit *userEdit() const { return edtUser; }
    QComboBox *sslModeBox() const { return cbSslMode; }
    QLineEdit *certEdit() const { return edtCert; }
    QLineEdit *passwordEdit() const { return edtPassword; }

public Q_SLOTS:
    void saveValue();
    void btnNoneClick();
    void btnCertClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AccountSetLogic *m_logic;
    QLineEdit *edtHost = nullptr;
    QSpinBox *spnPort = nullptr;
    QLineEdit *edtDatabase = nullptr;
    QLineEdit *edtUser = nullptr;
    QComboBox *cbSslMode = nullptr;
    QLineEdit *edtCert = nullptr;
    QLabel *lblTlsUsed = nullptr;  // 实际连接方式
    QPushButton *btnCert = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnNone = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace jxc::admin

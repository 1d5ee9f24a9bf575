// The registration windows: one list window and one editor serve the four
// voucher kinds (TF_Yskdj receivables, TF_Ysksk collections, TF_Yfkdj
// payables, TF_Yfkfk payments); the kind's table row decides captions,
// columns, texts and templates. The picked partner is the window's own
// state. The logic is VoucherLogic.
#pragma once

#include "accounts/voucherlogic.h"

#include "accounts/partnerpanel.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
class DataGrid;
class DateEdit;
class DatePresetMenu;
class KeywordEdit;
}

namespace jxc::accounts {

class PartnerPanel;

// The editor (TF_Yskdj_Sele, TF_Ysksk_Sele, TF_Yfkdj_Sele, TF_Yfkfk_Sele).
class RegistrationEditor : public QDialog {
    Q_OBJECT
public:
    RegistrationEditor(const VoucherKind &kind, QWidget *parent = nullptr);

    // Add mode for the picked partner, or modify mode for voucher `id`.
    void prepareAdd(const QString &partnerCode);
    void prepareModify(qint64 id);
    bool printAfterSave() const;
    QString savedNumber() const { return m_saved; }

public Q_SLOTS:
    void btnOKClick();  // "确定(F5)"

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dateCgChange();

    VoucherLogic m_logic;
    bool m_modify = false;
    qint64 m_id = 0;
    QString m_partner;
    QString m_saved;
    QLabel *lblDjh = nullptr;
    DateEdit *dateCg = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblJe = nullptr;
    CodeComboBox *comUser = nullptr;
    CurrencyEdit *edtJe = nullptr;
    QLineEdit *edtNote = nullptr;
    QCheckBox *chkPrint = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The list window.
class RegistrationWindow : public QDialog {
    Q_OBJECT
public:
    const VoucherLogic &logic() const { return m_logic; }
    DataGrid *grid() const { return cxGridView; }
    PartnerPanel *partnerPanel() const { return m_panel; }
    RegistrationEditor *editor() const { return m_editor; }
    QString partnerCode() const { return m_partnerCode; }
    VoucherListCriteria criteria() const;

public Q_SLOTS:
    void btnSearch1Click();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_CheckClick();   // "审核全部"
    void btnRCheckClick();   // audit or cancel the selected voucher
    void btn_ChaKanClick();  // print the selected voucher
    void btn_PrinClick();    // print the list
    void btn_ExportClick();
    void prinDj(const QString &number);

protected:
    RegistrationWindow(const VoucherKind &kind, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    void fillMenu(QMenu *menu, int row);
    void applyFormats();
    int currentRow() const;
    // Keeps the stamps of the listed vouchers of rows first..last as the
    // list shows them: an audit from the list audits what was shown.
    void rememberShown(int first, int last);

    VoucherLogic m_logic;
    QHash<QString, QString> m_shown;  // voucher number -> stamp as listed
    QString m_partnerCode;
    PartnerPanel *m_panel = nullptr;
    FilterBar m_filter;
    RegistrationEditor *m_editor = nullptr;
    DataGrid *cxGridView = nullptr;
    QPushButton *btn_Exit = nullptr;
    QPushButton *btn_Prin = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Add = nullptr;
    QPushButton *btn_Modi = nullptr;
    QPushButton *btn_Dele = nullptr;
    QPushButton *btn_Check = nullptr;
    QPushButton *btn_ChaKan = nullptr;
};

class TF_Yskdj : public RegistrationWindow {
    Q_OBJECT
public:
    explicit TF_Yskdj(QWidget *parent = nullptr);
};
class TF_Ysksk : public RegistrationWindow {
    Q_OBJECT
public:
    explicit TF_Ysksk(QWidget *parent = nullptr);
};
class TF_Yfkdj : public RegistrationWindow {
    Q_OBJECT
public:
    explicit TF_Yfkdj(QWidget *parent = nullptr);
};
class TF_Yfkfk : public RegistrationWindow {
    Q_OBJECT
public:
    explicit TF_Yfkfk(QWidget *parent = nullptr);
};

} // namespace jxc::accounts

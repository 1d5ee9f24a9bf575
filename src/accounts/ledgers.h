// The partner ledger windows: one window serves receivables (TF_Yskgl) and
// payables (TF_Yfkgl) with a detail view (opening lines, movements with
// running balances, the lines of a selected trade document) and a summary
// view, and the recalculation dialogs TF_Yskgl_Js / TF_Yfkgl_Js. The logic
// is LedgerLogic.
#pragma once

#include "accounts/ledgerlogic.h"

#include "accounts/partnerpanel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace jxc {
// Only pointers to these widgets appear in this header, so forward declarations are enough.
// LedgerWindow holds its FilterBar by value, which is why partnerpanel.h has to be included in
// full.
class CodeComboBox;
class DataGrid;
class DateEdit;
class DatePresetMenu;
class KeywordEdit;
}

namespace jxc::accounts {

class PartnerPanel;
class LedgerWindow;

class RecalcDialog : public QDialog {
    Q_OBJECT
public:
    RecalcDialog(const LedgerKind &kind, LedgerWindow *owner);

public Q_SLOTS:
    void btnSaveClick();  // "确定(F5)"

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    LedgerLogic m_logic;
    // Kept as a plain pointer, so the window has to be alive whenever the dialog uses it.
    // LedgerWindow in turn points at its dialog through m_recalc, so the two refer to each other.
    LedgerWindow *m_owner;
    QLabel *lblName = nullptr;
    QLabel *lblDate = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

class LedgerWindow : public QDialog {
    Q_OBJECT
public:
    const LedgerLogic &logic() const { return m_logic; }
    LedgerCriteria criteria() const;
    // The three grid accessors hand out the window's own widgets: cxGrid1View is the detail,
    // cxGrid2View the summary and cxGrid11View the document lines. They return null until those
    // grids have been built.
    DataGrid *detailGrid() const { return cxGrid1View; }
    DataGrid *summaryGrid() const { return cxGrid2View; }
    DataGrid *linesGrid() const { return cxGrid11View; }
    PartnerPanel *partnerPanel() const { return m_panel; }
    RecalcDialog *recalcDialog() const { return m_recalc; }
    QString partnerCode() const { return m_partnerCode; }
    QString partnerText() const;
    QDate startDate() const;
    bool isSummary() const;

public Q_SLOTS:
    void btnSearch1Click();
    void setDjxxList();
    void btn_ChaKanClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btn_CxjsClick();
    void rMxbClick();
    void rHzbClick();
    // Runs the shown view's statement again.
    void refresh();

protected:
    // Protected, so a ledger window can be made only through a subclass, which settles the
    // LedgerKind; callers of TF_Yskgl and TF_Yfkgl pass just the parent.
    LedgerWindow(const LedgerKind &kind, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void formActivate();
    void applyFormats();
    // The flag names the view to show: true for the summary, false for the detail.
    void showView(bool summary);

    LedgerLogic m_logic;
    QString m_partnerCode;
    PartnerPanel *m_panel = nullptr;
    // A plain struct of widget pointers, null until it is assigned a bar filled by buildFilterBar.
    FilterBar m_filter;
    RecalcDialog *m_recalc = nullptr;
    QRadioButton *rMxb = nullptr;
    QRadioButton *rHzb = nullptr;
    CodeComboBox *comUser = nullptr;
    QCheckBox *chkAll = nullptr;
    QCheckBox *chkZero = nullptr;
    QWidget *RzPanel_Mxb = nullptr;
    QWidget *RzPanel_Hzb = nullptr;
    QWidget *RzPanel_Djxx = nullptr;
    DataGrid *cxGrid1View = nullptr;
    DataGrid *cxGrid11View = nullptr;
    DataGrid *cxGrid2View = nullptr;
    QLabel *lblDjxx = nullptr;
    QPushButton *btn_Exit = nullptr;
    QPushButton *btn_Prin = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Cxjs = nullptr;
    QPushButton *btn_ChaKan = nullptr;
};

class TF_Yskgl : public LedgerWindow {
    Q_OBJECT
public:
    explicit TF_Yskgl(QWidget *parent = nullptr);
};
class TF_Yfkgl : public LedgerWindow {
    Q_OBJECT
public:
    explicit TF_Yfkgl(QWidget *parent = nullptr);
};

} // namespace jxc::accounts

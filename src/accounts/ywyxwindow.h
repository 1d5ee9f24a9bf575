// The salesperson statistics window TF_Ywyxstj: the first tab lists a
// period's sales and customer returns, the sums per goods item and the sold
// lines, each with the breakdown of its current row; the second tab the
// staff statement with the commission and one staff member's customers.
// The filter dialog TF_Ywyxstj_Cx narrows the first tab by warehouse,
// document type and customer; the warehouse and type it sets live in the
// window, which the program keeps for its whole run.
#pragma once

#include "accounts/ywyx.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace jxc {
class CodeComboBox;
class DataGrid;
class DateEdit;
class DatePresetMenu;
class KeywordEdit;
}

namespace jxc::accounts {

class PartnerPanel;

class TF_Ywyxstj_Cx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ywyxstj_Cx(QWidget *parent = nullptr);
    // Refills the warehouses and drops the customer (at each showing).
    void prepare();
    QString warehouseName() const;  // '' for "所有仓库"
    QString documentType() const;   // '' for "所有单据"
    QString customerCode() const { return m_customer; }
    CodeComboBox *warehouseCombo() const { return comCk; }
    CodeComboBox *typeCombo() const { return comDj; }
    PartnerPanel *customerPanel() const { return RzPanel_Kh; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CodeComboBox *comCk = nullptr;
    CodeComboBox *comDj = nullptr;
    QLineEdit *tKh = nullptr;
    PartnerPanel *RzPanel_Kh = nullptr;
    QString m_customer;
};

class TF_Ywyxstj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ywyxstj(QWidget *parent = nullptr);

    SalespersonCriteria criteria() const;
    SalespersonStats::Tab innerTab() const;
    QTabWidget *pages() const { return cxPage1; }
    QTabWidget *innerPages() const { return cxPage2; }
    DataGrid *staffGrid() const { return cxGrid4View; }
    DataGrid *customerGrid() const { return cxGrid5View; }
    TF_Ywyxstj_Cx *filterDialog() const { return m_filter; }

public Q_SLOTS:
    void btnSearch1Click();
    void btnSearch2Click();
    void btn_Search1Click();
    void btn_ChaKanClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btn_Prin2Click();
    void btn_Export2Click();
    void setYwyDetailList();
    void setYwyDetailList2();
    void setYwyDetailList3();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFirstTab();
    QWidget *buildSecondTab();
    void activate();
    void cxPageChange();
    void applyColumnRules();
    DataGrid *currentList() const;

    SalespersonStats m_stats;
    // The filter dialog's warehouse and type, kept from one showing to the next.
    QString m_warehouseName;
    QString m_documentType;
    QString m_customer;
    bool m_activating = false;
    TF_Ywyxstj_Cx *m_filter = nullptr;
    QTabWidget *cxPage1 = nullptr;
    QTabWidget *cxPage2 = nullptr;
    DateEdit *tdate1 = nullptr;
    DateEdit *tdate2 = nullptr;
    DateEdit *tdate3 = nullptr;
    DateEdit *tdate4 = nullptr;
    DatePresetMenu *PopupMenu_Date = nullptr;
    CodeComboBox *comUser = nullptr;
    CodeComboBox *comUser1 = nullptr;
    KeywordEdit *tkey = nullptr;
    QLabel *lblKey = nullptr;
    DataGrid *cxGrid1View = nullptr;   // documents
    DataGrid *cxGrid11View = nullptr;  // document lines
    DataGrid *cxGrid2View = nullptr;   // goods summary
    DataGrid *cxGrid21View = nullptr;  // goods rows
    DataGrid *cxGrid3View = nullptr;   // sold lines
    DataGrid *cxGrid4View = nullptr;   // staff statement
    DataGrid *cxGrid5View = nullptr;   // customer breakdown
    QLabel *lblDoc = nullptr;
    QLabel *lblGoods = nullptr;
    QLabel *lblStaff = nullptr;
    QList<QWidget *> m_breakdowns;
};

} // namespace jxc::accounts

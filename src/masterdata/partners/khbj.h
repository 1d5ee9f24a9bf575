// The customer price windows: TF_Khbj ("客户报价"), opened by the customer
// list's "报价" with the customer's code in ctx().gKhSn and its caption set to
// "客户报价--" and the customer's name, and its dialog TF_Khbj_Sele
// ("客户报价设置"), which reads its mode ("add"/"modi") from gSeleMode and the
// goods code from gSeleKey.
#pragma once

#include "masterdata/partners/khbjlogic.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {
class CurrencyEdit;
class DataGrid;
}

namespace jxc::masterdata {

class TF_Khbj_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Khbj_Sele(QWidget *parent = nullptr);
    // The price row to change in mode "modi".
    void setPriceId(qint64 id) { m_priceId = id; }
    CurrencyEdit *priceEdit() const { return edtPrice; }
    QLineEdit *noteEdit() const { return edtNote; }

public Q_SLOTS:
    void btnOKClick();  // "确定(F5)"

protected:
    void showEvent(QShowEvent *event) override;

private:
    CustomerPriceLogic m_logic;
    qint64 m_priceId = 0;
    QList<QLabel *> m_goodsLabels;
    CurrencyEdit *edtPrice = nullptr;
    QLineEdit *edtNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Khbj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Khbj(QWidget *parent = nullptr);
    DataGrid *priceGrid() const { return dbgPrice; }
    DataGrid *goodsGrid() const { return dbgGoods; }
    bool isGoodsPanelShown() const;
    TF_Khbj_Sele *seleDialog();

public Q_SLOTS:
    void btnAddClick();        // "增加": shows the goods panel
    void btnGoodsOKClick();    // the panel's "确定(F5)" or a double-click
    void btnGoodsExitClick();  // the panel's "退出(Esc)"
    void btnModiClick();
    void btnDeleClick();
    void btnExportClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reloadPrices(const QString &selectGoods = QString());
    void runSele(const QString &mode, const QString &gSn, qint64 priceId);

    CustomerPriceLogic m_logic;
    TF_Khbj_Sele *m_sele = nullptr;
    DataGrid *dbgPrice = nullptr;
    QPushButton *btnGoods = nullptr;
    QFrame *pnlGoods = nullptr;
    DataGrid *dbgGoods = nullptr;
    QPushButton *btnGoodsOK = nullptr;
    QPushButton *btnGoodsExit = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnExport = nullptr;
};

} // namespace jxc::masterdata

// The opening-balance window TF_Qcjz ("库存商品期初建帐") with its entry
// dialog TF_Qcjz_Add and its batch dialog TF_Qcjz_Pl ("批量建账"). The window
// lists a warehouse's stock on the left and the goods on the right (all
// goods, or the goods of a class); the work is done by qcjzlogic.h.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
class DataGrid;
class GoodsClassTree;
class KeywordEdit;
}

namespace jxc::stock {

class TF_Qcjz_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz_Add(QWidget *parent = nullptr);

    // Set by the window before the dialog is shown.
    QString btnFlag;  // "1" new entry, "2" change
    QString goods;
    QString warehouse;
    void show(const QString &number, const QString &name, const QString &unit, const QString &warehouseName,
              double quantity, double cost);

    CurrencyEdit *quantityEdit() const { return tsl; }
    CurrencyEdit *costEdit() const { return tcbj; }
    // True after a save refused because the entry is gone: the window reads
    // its list again.
    bool listStale() const { return m_listStale; }

public Q_SLOTS:
    void saveValue();  // "确定(F5)"

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *gsn = nullptr;
    QLabel *gname = nullptr;
    QLabel *dwname = nullptr;
    QLabel *ckname = nullptr;
    CurrencyEdit *tsl = nullptr;
    CurrencyEdit *tcbj = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    bool m_listStale = false;
};

class TF_Qcjz_Pl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz_Pl(QWidget *parent = nullptr);
    // The goods whose class "当前类别" means, and the target warehouse.
    void prepare(const QString &goods, const QString &warehouse, const QString &warehouseName);
    int entered() const { return m_entered; }

public Q_SLOTS:
    void btnOKClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_classCode;
    QString m_warehouse;
    int m_entered = 0;
    QLabel *lbName = nullptr;
    QLabel *ckname = nullptr;
    QComboBox *comFw = nullptr;
    CurrencyEdit *tsl = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_Qcjz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnAddClick();     // "增加到仓库(F2)"
    void btnModiClick();    // "修改数量或成本价(F3)"
    void btnSearchClick();  // "商品查询(F4)"
    void btnPlAddClick();   // "批量建账"
    void btnDeleClick();    // "删除该商品(&Y)"
    void btnRDispClick();   // "显示该类别商品(&X)"
    void btnRAllClick();    // "显示所有商品(&Z)"

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void formActivate();
    QString warehouse() const;
    DataGrid *activeGoods() const;
    void openStock();
    void fitStockBox();  // the stock box as wide as its columns need
    void openGoods();
    void goodsFilter();

    bool m_activating = false;
    QString m_stockOrder;
    QString m_goodsOrder;
    TF_Qcjz_Add *m_add = nullptr;
    TF_Qcjz_Pl *m_pl = nullptr;
    QWidget *RzGroupBox_Kcsp = nullptr;
    CodeComboBox *comCkxx = nullptr;
    KeywordEdit *tkey2 = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnExit = nullptr;
    DataGrid *cxGridView = nullptr;
    QTabWidget *cxPage = nullptr;
    DataGrid *cxGridGoods1View = nullptr;
    DataGrid *cxGridGoods2View = nullptr;
    GoodsClassTree *DBTreeView = nullptr;
    KeywordEdit *tKey = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnPlAdd = nullptr;
};

} // namespace jxc::stock

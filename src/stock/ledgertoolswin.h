// The ledger tool windows: the stock check TF_kccx_Hd ("库存核对"), the
// recalculation TF_Kccx_Js ("重新计算结存数据") and the stock sync
// TF_Kccx_Tb ("库存同步"). The logic is in ledgertools.h.
#pragma once

#include "stock/ledgertools.h"
#include "stock/stockdatetool.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;

namespace jxc {
class CodeComboBox;
class DataGrid;
class DateEdit;
class KeywordEdit;
}

namespace jxc::stock {

class TF_Kccx_Js : public StockDateTool {
    Q_OBJECT
public:
    explicit TF_Kccx_Js(QWidget *parent = nullptr);

protected:
    QString question() const override;
    QString done() const override;
    void run(const QString &date, const QString &warehouse) override;
};

class TF_Kccx_Tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx_Tb(QWidget *parent = nullptr);
    // The mismatches the sync settles (the check list's rows).
    void setRows(const QList<CheckRow> &rows) { m_rows = rows; }

public Q_SLOTS:
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *comKctb;
    QPushButton *btnSave, *btnExit;
    QList<CheckRow> m_rows;
};

class TF_kccx_Hd : public QDialog {
    Q_OBJECT
public:
    explicit TF_kccx_Hd(QWidget *parent = nullptr);
    ~TF_kccx_Hd() override;
    DataGrid *grid() const { return cxGrid1View; }

public Q_SLOTS:
    void btnSearch1Click();
    void btnKchdClick();
    void btn_CxjsClick();
    void btn_ExportClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    KeywordEdit *tKey;
    CodeComboBox *comCk;
    QPushButton *btnSearch1, *btnKchd, *btn_Cxjs, *btn_Export, *btn_Exit;
    DataGrid *cxGrid1View;
    SqlText m_list;
    QPointer<TF_Kccx_Js> m_recalc;
    QPointer<TF_Kccx_Tb> m_sync;
};

} // namespace jxc::stock

// TF_Jxchz "进销存汇总表": per goods the opening stock, in, out and closing
// stock of a period over all warehouses or one, by sale value or by cost,
// with "统计本期" listing only goods that moved. Print and export. The
// logic is JxchzLogic.
#pragma once

#include "accounts/jxchzlogic.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace jxc {
class DataGrid;
}

namespace jxc::accounts {

class GoodsFilter;

class TF_Jxchz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Jxchz(QWidget *parent = nullptr);

    DataGrid *grid() const { return cxGrid1View; }
    GoodsFilter *filter() const { return m_filter; }
    JxchzCriteria criteria() const;

public Q_SLOTS:
    void btnSearch1Click();
    void btn_PrinClick();
    void btn_ExportClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    void applyFormats();

    GoodsFilter *m_filter = nullptr;
    QCheckBox *chkBq = nullptr;
    QCheckBox *chkCbj = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Prin = nullptr;
    QPushButton *btn_Exit = nullptr;
    DataGrid *cxGrid1View = nullptr;
};

} // namespace jxc::accounts

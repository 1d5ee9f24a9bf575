// The customer windows: the list TF_Khgl ("客户信息") with its button "报价"
// for the customer's prices, the dialogs TF_Khgl_Add ("增加客户") and
// TF_Khgl_Modi ("修改客户"), the advanced search TF_Khgl_Search ("客户查找")
// and the import TF_Khgl_Import ("导入客户数据"). The sales windows open the
// add and modify dialogs on their own, as the purchase windows do the
// supplier ones (ghsgl.h).
#pragma once

#include "masterdata/partners/partnerlist.h"

namespace jxc::masterdata {

class TF_Khbj;

class TF_Khgl_Add : public PartnerDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Add(QWidget *parent = nullptr);
};

class TF_Khgl_Modi : public PartnerDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Modi(QWidget *parent = nullptr);
};

class TF_Khgl_Search : public PartnerSearchDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Search(QWidget *parent = nullptr);
};

class TF_Khgl_Import : public PartnerImportWindow {
    Q_OBJECT
public:
    explicit TF_Khgl_Import(QWidget *parent = nullptr);
};

class TF_Khgl : public PartnerListWindow {
    Q_OBJECT
public:
    explicit TF_Khgl(QWidget *parent = nullptr);
    TF_Khbj *priceWindow();

public Q_SLOTS:
    void btnPriceClick();  // "报价"

protected:
    PartnerDialog *createAddDialog() override { return new TF_Khgl_Add(this); }
    PartnerDialog *createModiDialog() override { return new TF_Khgl_Modi(this); }
    PartnerSearchDialog *createSearchDialog() override { return new TF_Khgl_Search(this); }
    PartnerImportWindow *createImportWindow() override { return new TF_Khgl_Import(this); }

private:
    TF_Khbj *m_price = nullptr;
    QPushButton *btnPrice = nullptr;
};

} // namespace jxc::masterdata

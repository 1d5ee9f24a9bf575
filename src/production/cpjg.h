// The processing order window TF_Cpjg ("产品加工") with its product picker
// TF_Cpjg_Add ("添加加工产品") and product line dialog TF_Cpjg_Sele: the
// document frame over the processing order's descriptor (cpjgkind.h), two
// tabs, the product lines above and their material lines below.
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"

namespace jxc::production {

class TF_Cpjg_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Cpjg_Add(QWidget *parent = nullptr);
};

class TF_Cpjg_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Cpjg_Sele(QWidget *parent = nullptr);
};

class TF_Cpjg : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Cpjg(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    void showEvent(QShowEvent *event) override;

private:
    // The pending tab follows rcgl 2; printing and viewing a document qtcz 15.
    void applyRights();
};

} // namespace jxc::production

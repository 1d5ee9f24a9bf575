// The stock count window TF_Kcpd ("库存盘点") with its goods browser
// TF_Kcpd_Add ("盘点商品添加") and line dialog TF_Kcpd_Sele ("盘点商品设置").
// The window is the document frame over the count's descriptor
// (kcpdkind.h); it adds the count's audit of one document (the confirmation
// and the pre-check getPdMsg), the audit of all pending counts with the
// pre-check's texts collected in one box, and the tool that cancels every
// document after the last count.
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "stock/kcpdkind.h"

class QPushButton;

namespace jxc::stock {

class TF_Kcpd_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Kcpd_Add(QWidget *parent = nullptr);
};

class TF_Kcpd_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Kcpd_Sele(QWidget *parent = nullptr);
};

class TF_Kcpd : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Kcpd(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnCheckAllClick();  // "审核全部"
    void btnUnChkAllClick();  // "取消盘点之后的全部单据"

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    // "审核单据": the confirmation, the pre-check, the audit.
    void runAuditDialog(qint64 headerId) override;

private:
    QPushButton *btnUnChkAll = nullptr;
};

} // namespace jxc::stock

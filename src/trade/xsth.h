// The customer return window TF_Xsth ("顾客退货") and its dialogs: the goods
// browser TF_Xsth_Add ("增加商品(销售退货)"), the line dialog TF_Xsth_Sele
// ("商品信息(销售退货)", registered with the price picker under "xsth") and
// the audit dialog TF_Xsth_Check ("单据审核确认"). The window is the
// document frame over the customer return's descriptor (xsthkind.h).
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "trade/auditcheck.h"
#include "trade/xsthkind.h"

namespace jxc::trade {

class TF_Xsth_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Xsth_Add(QWidget *parent = nullptr);
};

class TF_Xsth_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Xsth_Sele(QWidget *parent = nullptr);
    ~TF_Xsth_Sele() override;
};

class TF_Xsth_Check : public AuditCheckDialog {
    Q_OBJECT
public:
    // The pending return `headerId`; created for one use.
    explicit TF_Xsth_Check(qint64 headerId, QWidget *parent = nullptr);
};

class TF_Xsth : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Xsth(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    void runAuditDialog(qint64 headerId) override;
};

} // namespace jxc::trade

// The purchase return window TF_Cgth ("采购退货") and its dialogs: the goods
// browser TF_Cgth_Add ("增加商品(采购退货)"), the line dialog TF_Cgth_Sele
// ("商品信息(采购退货)") and the audit dialog TF_Cgth_Check ("单据审核确认").
// The window is the document frame over the purchase return's descriptor
// (cgthkind.h).
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "trade/auditcheck.h"
#include "trade/cgthkind.h"

namespace jxc::trade {

class TF_Cgth_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Cgth_Add(QWidget *parent = nullptr);
};

class TF_Cgth_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Cgth_Sele(QWidget *parent = nullptr);
};

class TF_Cgth_Check : public AuditCheckDialog {
    Q_OBJECT
public:
    explicit TF_Cgth_Check(qint64 headerId, QWidget *parent = nullptr);
};

class TF_Cgth : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Cgth(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    void runAuditDialog(qint64 headerId) override;
};

} // namespace jxc::trade

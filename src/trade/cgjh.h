// The purchase receipt window TF_Cgjh ("采购入库") and its dialogs: the goods
// browser TF_Cgjh_Add ("增加商品(采购进货)"), the line dialog TF_Cgjh_Sele
// ("商品信息(采购进货)") and the audit dialog TF_Cgjh_Check ("单据审核确认").
// The window is the document frame over the purchase receipt's descriptor
// (cgjhkind.h).
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "trade/auditcheck.h"
#include "trade/cgjhkind.h"

namespace jxc::trade {

class TF_Cgjh_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Cgjh_Add(QWidget *parent = nullptr);
};

class TF_Cgjh_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Sele(QWidget *parent = nullptr);
};

class TF_Cgjh_Check : public AuditCheckDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Check(qint64 headerId, QWidget *parent = nullptr);
};

class TF_Cgjh : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    void runAuditDialog(qint64 headerId) override;
};

} // namespace jxc::trade

// The stock transfer window TF_Kcdb ("库存调拨") with its goods browser
// TF_Kcdb_Add ("增加商品(库存调拨)"), line dialog TF_Kcdb_Sele ("商品信息(库存调拨)")
// and advanced query TF_Kcdb_Cx ("库存调拨高级查询"). The window is the document
// frame over the transfer's descriptor (kcdbkind.h), built as the transfer
// setting stands when it opens; it adds the confirmation of "审核单据".
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "stock/kcdbkind.h"

#include <QDialog>

class QPushButton;

namespace jxc {
class CodeComboBox;
}

namespace jxc::stock {

class TF_Kcdb_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Kcdb_Add(const docframe::DocKind &kind, QWidget *parent = nullptr);
};

class TF_Kcdb_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Kcdb_Sele(const docframe::DocKind &kind, QWidget *parent = nullptr);
};

// The advanced query: out-warehouse, in-warehouse and handler ("所有…", code
// "-1", first where the operator is not bound to warehouses).
class TF_Kcdb_Cx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kcdb_Cx(QWidget *parent = nullptr);
    // The criteria chosen ('' for "all").
    QString outWarehouse() const;
    QString inWarehouse() const;
    QString handler() const;

    CodeComboBox *comCk = nullptr;
    CodeComboBox *comCk2 = nullptr;
    CodeComboBox *comUser = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Kcdb : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Kcdb(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    // "审核单据": the confirmation, then the audit.
    void runAuditDialog(qint64 headerId) override;
};

} // namespace jxc::stock

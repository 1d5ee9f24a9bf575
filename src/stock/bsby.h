// The loss and overflow window TF_Bsby ("商品报损/报溢") with its goods browser
// TF_Bsby_Add, line dialog TF_Bsby_Sele and advanced query TF_Bsby_Cx. The
// window is the document frame over the two kinds of bsbykind.h, switched by
// "单据类型："; it adds the audit of one document behind its confirmation.
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "stock/bsbykind.h"

#include <QDialog>

class QCheckBox;
class QLabel;

namespace jxc {
class CodeComboBox;
}

namespace jxc::stock {

class TF_Bsby_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    TF_Bsby_Add(const docframe::DocKind &kind, QWidget *parent = nullptr);
};

class TF_Bsby_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    TF_Bsby_Sele(const docframe::DocKind &kind, QWidget *parent = nullptr);
};

// "库存报损查询" / "库存报溢查询": warehouse, handler and the count-loss box
// (which keeps its state between openings).
class TF_Bsby_Cx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bsby_Cx(QWidget *parent = nullptr);
    // Fills the lists (item 0 selected in both) and the captions of the kind.
    void prepare(bool loss);
    // The criteria chosen: "-1" (all) becomes ''.
    void apply(docframe::QueryCriteria &criteria) const;

private:
    QLabel *ckname = nullptr;
    CodeComboBox *comCk = nullptr;
    CodeComboBox *comUser = nullptr;
    QCheckBox *chkPd = nullptr;
};

class TF_Bsby : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Bsby(QWidget *parent = nullptr);
    TF_Bsby_Cx *advancedDialog();

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    // "审核单据(&Y)": the confirmation, then the audit of the document's kind.
    void runAuditDialog(qint64 headerId) override;

private:
    // "取消审核" of the query tab: refused outside the document list.
    void cancelFromQuery();
    TF_Bsby_Cx *m_cx = nullptr;
};

// The advanced-criteria hook of both kinds: shows TF_Bsby_Cx over the window.
bool runBsbyAdvancedQuery(docframe::DocWindow &window, docframe::QueryCriteria &criteria);

} // namespace jxc::stock

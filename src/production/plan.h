// The production plan window TF_Plan ("计划制定") with its product picker
// TF_Plan_Add ("添加计划产品") and line dialog TF_Plan_Sele ("计划产品设置"):
// the document frame over the plan's descriptor (plankind.h), two tabs, the
// pending plans listed line by line with the materials of the selected line.
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"

namespace jxc::production {

class TF_Plan_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Plan_Add(QWidget *parent = nullptr);
};

class TF_Plan_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Plan_Sele(QWidget *parent = nullptr);
};

class TF_Plan : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Plan(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
};

} // namespace jxc::production

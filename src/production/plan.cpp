/*
 * Sets up the production plan window, its product picker and its line dialog by handing the plan's
 * descriptor to the shared document frame, which gets the picker and the dialog through the two
 * create overrides.
 */
#include "production/plan.h"

#include "production/plankind.h"

#include <QPushButton>

namespace jxc::production {

using namespace docframe;

TF_Plan_Add::TF_Plan_Add(QWidget *parent)
    : GoodsBrowser(planKind(), QStringLiteral("TF_Plan_Add"), QStringLiteral("添加计划产品"), parent)
{
}

TF_Plan_Sele::TF_Plan_Sele(QWidget *parent)
    : LineDialog(planKind(), QStringLiteral("TF_Plan_Sele"), QStringLiteral("计划产品设置"), parent)
{
}

TF_Plan::TF_Plan(QWidget *parent) : DocWindow(planWindow(), parent)
{
    setWindowTitle(QStringLiteral("生产计划"));
    // A pending plan's date and department are not changed here.
    if (auto *change = findChild<QPushButton *>(QStringLiteral("btn_Date")))
        change->hide();
}

// The window is passed as the parent, as for the dialog below.
GoodsBrowser *TF_Plan::createBrowser() { return new TF_Plan_Add(this); }

LineDialog *TF_Plan::createLineDialog() { return new TF_Plan_Sele(this); }

} // namespace jxc::production

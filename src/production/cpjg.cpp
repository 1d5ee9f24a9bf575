/*
 * Binds one document kind to the generic document frame: the picker and the line dialog are built
 * on the same cpjgKind(), and the window hands them out through its two factory overrides, with
 * itself as parent. Rights are applied again after the base class has handled each show event.
 */
#include "production/cpjg.h"

#include "production/cpjgkind.h"

#include "core/base/rights.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

namespace jxc::production {

using namespace docframe;

TF_Cpjg_Add::TF_Cpjg_Add(QWidget *parent)
    : GoodsBrowser(cpjgKind(), QStringLiteral("TF_Cpjg_Add"), QStringLiteral("添加加工产品"), parent)
{
}

TF_Cpjg_Sele::TF_Cpjg_Sele(QWidget *parent)
    : LineDialog(cpjgKind(), QStringLiteral("TF_Cpjg_Sele"), QStringLiteral("添加产品"), parent)
{
}

TF_Cpjg::TF_Cpjg(QWidget *parent) : DocWindow(cpjgWindow(), parent)
{
    setWindowTitle(QStringLiteral("生产加工"));
    if (auto *change = findChild<QPushButton *>(QStringLiteral("btn_Date")))
        change->setText(QStringLiteral("更改"));
}

GoodsBrowser *TF_Cpjg::createBrowser() { return new TF_Cpjg_Add(this); }

LineDialog *TF_Cpjg::createLineDialog() { return new TF_Cpjg_Sele(this); }

void TF_Cpjg::showEvent(QShowEvent *event)
{
    DocWindow::showEvent(event);
    applyRights();
}

void TF_Cpjg::applyRights()
{
    const bool view = hasRight(QStringLiteral("qtcz"), 15);
    // A button the frame did not build is skipped, since findChild then gives null.
    for (const char *name : {"btnPrin", "btn_ChaKan"})
        if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
            b->setEnabled(view);
    // The tab is hidden, not removed, so page indexes stay as they are.
    if (auto *pages = findChild<QTabWidget *>(QStringLiteral("cxPage")))
        pages->setTabVisible(1, hasRight(QStringLiteral("rcgl"), 2));
}

} // namespace jxc::production

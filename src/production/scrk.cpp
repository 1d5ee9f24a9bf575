#include "production/scrk.h"

#include "ui/datagrid.h"

namespace jxc::production {

using namespace docframe;

TF_Scrk_Add::TF_Scrk_Add(const DocKind &kind, QWidget *parent)
    : GoodsBrowser(kind, QStringLiteral("TF_Scrk_Add"), QStringLiteral("添加商品"), parent)
{
}

TF_Scrk_Sele::TF_Scrk_Sele(const DocKind &kind, QWidget *parent)
    : LineDialog(kind, QStringLiteral("TF_Scrk_Sele"),
                 kind.key == QLatin1String("sctk") ? QStringLiteral("生产退库商品设置") : QStringLiteral("生产入库商品设置"),
                 parent)
{
}

void TF_Scrk_Sele::showEvent(QShowEvent *event)
{
    LineDialog::showEvent(event);
    // These kinds keep no price history: the dialog shows the goods and the
    // line's fields only.
    if (auto *history = findChild<DataGrid *>(QStringLiteral("cxGridView")); history && history->isVisible()) {
        history->hide();
        adjustSize();
    }
}

TF_Scrk::TF_Scrk(QWidget *parent) : DocWindow(scrkWindow(), parent) {}

GoodsBrowser *TF_Scrk::createBrowser() { return new TF_Scrk_Add(scrkKind(), this); }

LineDialog *TF_Scrk::createLineDialog() { return new TF_Scrk_Sele(scrkKind(), this); }

TF_Sctk::TF_Sctk(QWidget *parent) : DocWindow(sctkWindow(), parent)
{
    // A rework line is changed only through "修改": the entry grid takes no
    // double-click and has no menu (there is no barcode panel to show).
    if (auto *entry = findChild<DataGrid *>(QStringLiteral("cxGridView"))) {
        disconnect(entry, &DataGrid::rowDoubleClicked, this, nullptr);
        entry->setContextMenuHook([](QMenu *, int) {});
    }
}

GoodsBrowser *TF_Sctk::createBrowser() { return new TF_Scrk_Add(sctkKind(), this); }

LineDialog *TF_Sctk::createLineDialog() { return new TF_Scrk_Sele(sctkKind(), this); }

} // namespace jxc::production

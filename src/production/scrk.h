// The production receipt window TF_Scrk ("生产入库") and the rework return
// window TF_Sctk ("次品返工"): the document frame over their kinds
// (scrkkind.h). One goods picker TF_Scrk_Add ("添加商品") and one line dialog
// TF_Scrk_Sele serve both; the dialog's caption names the kind it serves.
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "production/scrkkind.h"

namespace jxc::production {

class TF_Scrk_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Scrk_Add(const docframe::DocKind &kind, QWidget *parent = nullptr);
};

class TF_Scrk_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Scrk_Sele(const docframe::DocKind &kind, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

class TF_Scrk : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Scrk(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
};

class TF_Sctk : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Sctk(QWidget *parent = nullptr);

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
};

} // namespace jxc::production

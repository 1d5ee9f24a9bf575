// The goods modification editor TF_Spxxgl_Modi ("修改商品"): changes an
// existing goods item, renumbering every goods code of the account set when
// its code changes.
//
// The goods list sets ctx().gListCaller = "spxxgl_modi" and ctx().gSeleMode =
// the code of its current row before showing the window modally; after a
// save ctx().gSeleMode holds the item's (possibly new) code, so the list can
// move to it. Material-list changes take effect at once under the code the
// item had when the window opened.
#pragma once

#include "masterdata/goods/goodseditor.h"

namespace jxc::masterdata {

class TF_Spxxgl_Modi : public GoodsEditor {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Modi(QWidget *parent = nullptr);

    QString productKey() const override { return m_codeBefore; }
    qint64 goodsId() const { return m_id; }

public Q_SLOTS:
    void saveValue() override;
    void btnClearPicClick() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool operatorsOnly() const override { return false; }

private:
    void formActivate();

    qint64 m_id = 0;
    QString m_codeBefore;
};

} // namespace jxc::masterdata

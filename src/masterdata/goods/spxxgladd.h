// The new-goods editor TF_Spxxgl_Add ("增加商品"): creates one goods item at
// a time with its class, code, names, prices, limits, commission, picture,
// material list and opening stock in one warehouse.
//
// Callers set, before showing it modally:
//  - the goods list: ctx().gAddMode = "spxxgl" (and, for a paste, ctx().gSubTag
//    = the id of the item to copy); the window stays open after a save, ready
//    for the next item of the same class;
//  - the purchase receipt window and its goods browser: ctx().gSeleValue =
//    "cgjh" (gAddMode is "cgjh" there, which hides the opening stock); after
//    a save the window closes with the new code in ctx().gSeleValue.
#pragma once

#include "masterdata/goods/goodseditor.h"

namespace jxc::masterdata {

class TF_Spxxgl_Add : public GoodsEditor {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Add(QWidget *parent = nullptr);

    QString productKey() const override { return provisionalMaterialKey(); }
    // The code of the item stored by the last save ('' when none).
    QString lastSavedCode() const { return m_lastCode; }

public Q_SLOTS:
    void saveValue() override;
    void btnClearPicClick() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool operatorsOnly() const override { return true; }
    // A chosen class proposes the next code of the class (cs_spbh).
    void classChosen() override;

private:
    void formActivate();
    void setValue();  // the reset of the fields
    void copyGoods(qint64 id);
    void nameChanged(const QString &name);

    QString m_lastCode;
};

} // namespace jxc::masterdata

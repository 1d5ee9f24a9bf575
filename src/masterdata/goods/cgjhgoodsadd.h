// The quick goods editor TF_Cgjh_Goods_Add ("增加商品"): a smaller form of
// the new-goods editor that the goods browsers of the sales window and of
// its gift entry open, so that a missing item can be created while a sale
// is entered. It creates one item with its class, code, names, two prices,
// costs, opening stock in the chosen opening warehouse ("期初仓库：", the
// default warehouse preselected), flags and optional material list, then
// closes.
//
// Hand-back: the set-up empties ctx().gSeleValue; a save leaves the new
// code there (as the new-goods editor does for its callers), so a caller
// reads ctx().gSeleValue after the window closes and finds it empty when
// nothing was saved. Closing the window empties ctx().gSeleKey and
// ctx().gSubTag.
//
// While it is open, ctx().gSubTag holds the provisional material key ("-1"
// followed by the operator's name), which the material line dialog and the
// material import read. Unit, colour and shelf are fixed lists whose first
// item opens the list window; the list hands the chosen entry back here
// (tag "cgjh_goods_add"). A photo is kept under the operator's scratch
// name until the save stores it as picture/<code>.jpg.
//
// The class box and class panel, the material and pick panels and the save
// keys are those of the new-goods editor (GoodsForm, goodsform.h); the class
// menu here also moves classes ("移到上级栏目", "移到下级栏目", "拖动栏目").
//
// Keys: F5 saves (takes the picked goods while the pick panel is open), Esc
// closes the window (or the pick panel); Enter does not move the focus.
#pragma once

#include "masterdata/goods/goodsform.h"
#include "masterdata/goods/cgjhgoodsaddlogic.h"

namespace jxc::masterdata {

class TF_Cgjh_Goods_Add : public GoodsForm {
    Q_OBJECT
public:
    explicit TF_Cgjh_Goods_Add(QWidget *parent = nullptr);

    // What the form holds, as the save takes it.
    GoodsInput input() const;
    // The photo the save would store ('' for none).
    QString pendingPicture() const { return m_picSource; }

public Q_SLOTS:
    void saveValue() override;  // "保存(F5)"
    void btnMoveUpClick();      // "移到上级栏目(&U)"
    void btnMoveDownClick();    // "移到下级栏目(&D)"
    void btnDragClick();        // "拖动栏目(&M)"
    void btnOK2Click() { btnPickOKClick(); }  // "确定(F5)" of the pick panel
    void btnPicClick();         // "点击查看或上传照片"

protected:
    void showEvent(QShowEvent *event) override;

    ListQuery materialLines() const override { return QuickGoodsLogic::linesQuery(); }
    ListQuery componentChoices() const override { return QuickGoodsLogic::componentPickQuery(); }
    ListQuery compositeChoices() const override { return QuickGoodsLogic::compositePickQuery(); }
    void copyMaterialsFrom(const QString &sourceProduct) override { QuickGoodsLogic::copyFrom(sourceProduct); }
    // The chosen class proposes the next code of the class (cs_spbh).
    void classChosen() override;
    void reloadClassTree(int selectKey) override;
    // The chosen class when there is one, else the second node.
    void positionClassTree() override;
    void updateClassMenu() override;
    // Drops the photo not saved.
    void discardPicture() override;

private:
    void buildForm();
    void formActivate();
    void setValue();
    void setVisible();
    void fillLists();
    void fillWarehouses();
    void refreshChosenClass();
    void moveClass(int sourceKey, int targetKey);
    void listActivated(QComboBox *list, int index);
    void nameChanged(const QString &name);

    QuickGoodsLogic m_logic;
    // The chosen class's row: the class stays from one showing of the window
    // to the next. (Node keys change when classes move; the row id does not.)
    qint64 m_classId = 0;
    QString m_picSource;

    QPushButton *btnPic = nullptr;
    QAction *actMoveUp = nullptr, *actMoveDown = nullptr, *actDrag = nullptr;
};

} // namespace jxc::masterdata

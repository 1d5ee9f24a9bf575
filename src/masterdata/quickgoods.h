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
// Keys: F5 saves (takes the picked goods while the pick panel is open), Esc
// closes the window (or the pick panel); Enter does not move the focus.
#pragma once

#include "masterdata/goodsclasslogic.h"
#include "masterdata/plxxlogic.h"
#include "masterdata/quickgoodslogic.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
class DataGrid;
class GoodsClassTree;
}

namespace jxc::masterdata {

class TF_Dwgl;
class TF_Color;
class TF_HJxx;
class TF_Spxxgl_Pic;
class TF_Spxxgl_Sele;
class TF_Spxxgl_PlImport;

class TF_Cgjh_Goods_Add : public QDialog {
    Q_OBJECT
public:
    enum class PickMode { Component, CopyList };  // "0" and "1"

    explicit TF_Cgjh_Goods_Add(QWidget *parent = nullptr);
    ~TF_Cgjh_Goods_Add() override;

    // What the form holds, as the save takes it.
    GoodsInput input() const;
    int classKey() const { return m_classCid; }
    QString classSn() const { return m_classSn; }
    PickMode pickMode() const { return m_pickMode; }
    // The photo the save would store ('' for none).
    QString pendingPicture() const { return m_picSource; }

    GoodsClassTree *classTree() const { return tvClass; }
    QFrame *classPanel() const { return pnlClass; }
    QFrame *pickPanel() const { return pnlPick; }
    QGroupBox *materialPanel() const { return grpPl; }
    DataGrid *materialGrid() const { return dbgPl; }
    DataGrid *pickGrid() const { return dbgPick; }
    QMenu *classMenu() const { return m_classMenu; }

public Q_SLOTS:
    void saveValue();           // "保存(F5)"
    void btnClassClick();       // the red button beside the class box
    void btnClassOKClick();     // "确认" (setGoodsSN)
    void btnClassExitClick();   // "退出" of the class panel
    void btnAddClassClick();    // "创建类别(&X)"
    void btnDelClassClick();    // "删除类别(&Z)"
    void btnRenameClassClick(); // "重命名(&Y)"
    void btnMoveUpClick();      // "移到上级栏目(&U)"
    void btnMoveDownClick();    // "移到下级栏目(&D)"
    void btnDragClick();        // "拖动栏目(&M)"
    void btnAddPlClick();       // "添加"
    void btnModiPlClick();      // "修改"
    void btnDelePlClick();      // "删除"
    void btnCopyPlClick();      // "从现有成品复制"
    void btnImportPlClick();    // "导入"
    void btnOK2Click();         // "确定(F5)" of the pick panel
    void btnPickExitClick();    // "退出(Esc)" of the pick panel
    void btnPicClick();         // "点击查看或上传照片"
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildForm();
    void buildPanels();
    void formActivate();
    void setValue();
    void setVisible();
    void fillLists();
    void fillWarehouses();
    void positionClassTree();
    void reloadMaterials();
    void refreshChosenClass();
    void reloadTree(int selectKey);
    void updateClassMenu();
    void moveClass(int sourceKey, int targetKey);
    void listActivated(QComboBox *list, int index);
    void nameChanged(const QString &name);
    void costChanged(bool fromTotal);
    void compositeToggled(bool on);
    void openPickPanel(PickMode mode);
    void filterPick(const QString &text);
    void openLineDialog(const QString &mode, const QString &component, qint64 lineId);
    void placePanels();
    void forgetPicture();

    QuickGoodsLogic m_logic;
    PlxxLogic m_plxx;
    GoodsClassLogic m_classLogic;
    PickMode m_pickMode = PickMode::Component;
    // The chosen class: its row, class number and code. They stay from one
    // showing of the window to the next. (Node keys change when classes
    // move; the row id does not.)
    qint64 m_classId = 0;
    int m_classCid = 0;
    QString m_classSn;
    QString m_picSource;
    bool m_costBusy = false;

    QGroupBox *grpInfo = nullptr;
    QLineEdit *edtLb = nullptr;
    QPushButton *btnClass = nullptr;
    QLineEdit *edtSpbh = nullptr;
    QLineEdit *edtSpmc = nullptr;
    QLineEdit *edtGgxh = nullptr;
    QComboBox *ComDw = nullptr;
    QComboBox *comColor = nullptr;
    QComboBox *comHjxx = nullptr;
    QLineEdit *edtCd = nullptr;
    QLineEdit *edtBz = nullptr;
    CurrencyEdit *edtJj = nullptr;
    CurrencyEdit *edtSj = nullptr;
    CurrencyEdit *edtPjjj = nullptr;
    CurrencyEdit *edtCbze = nullptr;
    CurrencyEdit *edtQckc = nullptr;
    CodeComboBox *comCk = nullptr;
    QLineEdit *edtZdkc = nullptr;
    QCheckBox *chkZp = nullptr;
    QCheckBox *chkPl = nullptr;
    QPushButton *btnPic = nullptr;
    QList<QWidget *> m_colourWidgets, m_shelfWidgets, m_originWidgets;
    // material panel
    QGroupBox *grpPl = nullptr;
    DataGrid *dbgPl = nullptr;
    QLineEdit *edtPlKey = nullptr;
    QPushButton *btnPlSearch = nullptr;
    QPushButton *btnAddPl = nullptr, *btnModiPl = nullptr, *btnDelePl = nullptr, *btnCopyPl = nullptr,
                *btnImportPl = nullptr;
    // class panel
    QFrame *pnlClass = nullptr;
    GoodsClassTree *tvClass = nullptr;
    QPushButton *btnClassOK = nullptr, *btnClassExit = nullptr, *btnClassMenu = nullptr;
    QMenu *m_classMenu = nullptr;
    QAction *actAddClass = nullptr, *actDelClass = nullptr, *actRenameClass = nullptr, *actMoveUp = nullptr,
            *actMoveDown = nullptr, *actDrag = nullptr;
    // pick panel
    QFrame *pnlPick = nullptr;
    QLabel *lblPick = nullptr;
    DataGrid *dbgPick = nullptr;
    QPushButton *btnPickOK = nullptr, *btnPickExit = nullptr;
    QPushButton *btnSave = nullptr, *btnExit = nullptr;

    TF_Dwgl *m_units = nullptr;
    TF_Color *m_colours = nullptr;
    TF_HJxx *m_shelves = nullptr;
    TF_Spxxgl_Pic *m_camera = nullptr;
    TF_Spxxgl_Sele *m_lineDialog = nullptr;
    TF_Spxxgl_PlImport *m_import = nullptr;
};

} // namespace jxc::masterdata

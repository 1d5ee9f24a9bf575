// What the goods forms share: the new-goods and modify editors (GoodsEditor,
// goodseditor.h) and the quick goods editor TF_Cgjh_Goods_Add
// (cgjhgoodsadd.h).
//
// Each form builds and lays out its own fields; the pointers to the fields
// both have live here, with the parts that work alike in both:
//  - the class box (所属类别 with its red button) and the class panel that
//    opens over the form: the goods class tree with "确认", "退出" and the
//    class menu "操作" (创建类别, 删除类别, 重命名);
//  - the material panel "配料信息" with its search box, "添加", "修改",
//    "删除", "从现有成品复制" and "导入", and the goods pick panel over the
//    form; a form says which lines and goods they show (materialLines and
//    the pick queries) and how a list is copied;
//  - "保存(F5)" and "退出(Esc)": F5 saves, or takes the picked goods while
//    the pick panel is open; Esc closes the pick panel, else the window;
//  - the unit, colour and shelf lists' hand-back, the cost fields (average
//    times opening stock makes the total; a total divided by the stock
//    makes the average), the camera run and the clean-up at closing.
#pragma once

#include "masterdata/goods/goodsclasslogic.h"
#include "masterdata/goods/goodslogic.h"
#include "masterdata/handback.h"
#include "masterdata/mdcommon.h"
#include "masterdata/goods/plxxlogic.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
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

inline const QString kGoodsAddClassFirstText = QStringLiteral("请添加商品类别！");
inline const QString kGoodsAddWarehouseFirstText = QStringLiteral("请添加仓库信息！");
inline const QString kGoodsClassBoxHint = QStringLiteral("请点击红色按钮,选择商品分类!");

// The layout of a form's "商品信息" group: caption and field pairs in three
// columns. Captions are FormCaptions spread to the width of
// `captionReference`; the caption columns of the second and third pair are
// at least `captionColumnWidth` wide.
class FieldGrid {
public:
    FieldGrid(QWidget *group, int captionColumnWidth, const QString &captionReference);
    // Puts `field` with its caption ('' for none) into pair `col` of `row`;
    // returns the caption.
    QLabel *put(int row, int col, const QString &caption, QWidget *field);
    QGridLayout *layout() const { return m_layout; }

private:
    QWidget *m_group;
    QGridLayout *m_layout;
    QString m_reference;
};

class GoodsForm : public QDialog {
    Q_OBJECT
public:
    enum class PickMode { Component, CopyList };  // "0" and "1"

    PickMode pickMode() const { return m_pickMode; }
    int classKey() const { return m_classKey; }
    QString classSn() const { return m_classSn; }

    // Controls the tests and the windows reach.
    DataGrid *materialGrid() const { return dbgPl; }
    DataGrid *pickGrid() const { return dbgPick; }
    GoodsClassTree *classTree() const { return tvClass; }
    QFrame *classPanel() const { return pnlClass; }
    QFrame *pickPanel() const { return pnlPick; }
    QGroupBox *materialPanel() const { return grpPl; }
    QMenu *classMenu() const { return m_classMenu; }

public Q_SLOTS:
    virtual void saveValue() = 0;  // "保存(F5)"
    void btnClassClick();          // the red button beside the class box
    void btnClassOKClick();        // "确认" of the class panel (setGoodsSN)
    void btnClassExitClick();      // "退出" of the class panel
    void btnAddClassClick();       // "创建类别(&X)"
    void btnDelClassClick();       // "删除类别(&Z)"
    void btnRenameClassClick();    // "重命名(&Y)"
    void btnAddPlClick();          // "添加"
    void btnModiPlClick();         // "修改"
    void btnDelePlClick();         // "删除"
    void btnCopyPlClick();         // "从现有成品复制"
    void btnImportPlClick();       // "导入"
    void btnPickOKClick();         // "确定(F5)" of the pick panel
    void btnPickExitClick();       // "退出(Esc)" of the pick panel
    void reject() override;        // Esc and "退出(Esc)"

protected:
    // The measures in which the forms' panels differ.
    struct PanelMeasures {
        int classPanelMinHeight;  // least height of the class panel; 0 for none
        int materialMinHeight;    // least height of the material grid
        int searchMinWidth;       // least width of the material search box; 0 for its natural width
        bool searchButtonJoined;  // the search box's "…" button sits right against it
        int materialGrowth;       // what the window grows by when the material panel shows
    };
    using ColumnSetup = std::function<void(DataGrid *grid)>;

    GoodsForm(const PanelMeasures &measures, QWidget *parent);
    ~GoodsForm() override;

    // Widget factories of the forms.
    static CurrencyEdit *amountEdit(QWidget *parent, const char *name);
    static QPushButton *sideButton(QWidget *parent, const char *name, bool red = false);  // "…" beside a field
    static QWidget *withButton(QWidget *parent, QWidget *field, QWidget *side);

    // Adds an item to the class menu.
    QAction *addClassAction(const QString &text, const char *name, const std::function<void()> &run);

    // The builders, called by a form in this order: the class box first
    // among its fields, the material panel and the save buttons after the
    // fields, the panels over the form last.
    QWidget *buildClassBox(QWidget *parent);  // edtLb and btnClass, side by side
    void buildMaterialPanel(const ColumnSetup &lineColumns);
    void buildSaveButtons();
    void buildPanels(const ColumnSetup &pickColumns);

    // Registers the unit, colour and shelf lists for the hand-back under
    // `tag`; an empty refill is the list's designed one. Unregistered when
    // the form goes.
    void registerLists(const QString &tag, const HandBack::Refill &units = {}, const HandBack::Refill &colours = {},
                       const HandBack::Refill &shelves = {});

    // What the material panel shows and does, in the form's terms.
    virtual ListQuery materialLines() const = 0;
    virtual ListQuery componentChoices() const = 0;
    virtual ListQuery compositeChoices() const = 0;
    virtual void copyMaterialsFrom(const QString &sourceProduct) = 0;

    // A form that creates an item needs a class: with none at all the class
    // panel does not open and says kGoodsAddClassFirstText.
    virtual bool createsItem() const { return true; }
    // The class chosen in the class panel: false for none or the root.
    bool takeClass(const QVariantMap &row);
    virtual void classChosen() {}
    // Reloads the tree and selects `selectKey`; -1 positions it afresh.
    virtual void reloadClassTree(int selectKey);
    virtual void positionClassTree();  // the second node when there are two or more
    virtual void updateClassMenu();
    bool panelsOpen() const;

    // What the fields both forms have hold, as the save takes it; a form's
    // input() adds its own fields.
    GoodsInput sharedInput() const;
    void reloadMaterials();
    void compositeToggled(bool on);
    void costChanged(bool fromTotal);
    void showOptionalFields();  // colour, shelf and origin as cs_ys, cs_huojia and cs_chandi say

    // Runs the camera on the operator's scratch name: the photo it handed
    // back, '' when none was taken.
    QString takePhoto();
    // Drops what the form holds of a picture not saved (at closing).
    virtual void discardPicture() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

    PlxxLogic m_plxx;
    GoodsClassLogic m_classLogic;
    PickMode m_pickMode = PickMode::Component;
    QString m_classSn;
    int m_classKey = 0;  // the class number (gc_cid) goods codes begin with
    bool m_costBusy = false;

    // --- fields (built by the form) ------------------------------------------------------
    QGroupBox *grpInfo = nullptr;
    QLineEdit *edtLb = nullptr;      // 所属类别 (read-only)
    QPushButton *btnClass = nullptr;
    QLineEdit *edtSpbh = nullptr;    // 商品编号
    QLineEdit *edtSpmc = nullptr;    // 商品名称
    QLineEdit *edtGgxh = nullptr;    // 规格型号
    QComboBox *ComDw = nullptr;      // 单位
    QComboBox *comColor = nullptr;   // 商品颜色
    QComboBox *comHjxx = nullptr;    // 所在货架
    QLineEdit *edtCd = nullptr;      // 产品产地
    QLineEdit *edtBz = nullptr;      // 备注
    CurrencyEdit *edtJj = nullptr;   // 预设进价
    CurrencyEdit *edtSj = nullptr;   // 预设售价
    CurrencyEdit *edtPjjj = nullptr; // 商品均价
    CurrencyEdit *edtCbze = nullptr; // 成本总额
    CurrencyEdit *edtQckc = nullptr; // 期初库存
    CodeComboBox *comCk = nullptr;   // 期初仓库
    QLineEdit *edtZdkc = nullptr;    // 库存下限
    QCheckBox *chkZp = nullptr;      // 该商品可作为赠品
    QCheckBox *chkPl = nullptr;      // 该商品由其他配料组成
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
    QAction *actAddClass = nullptr, *actDelClass = nullptr, *actRenameClass = nullptr;
    // pick panel
    QFrame *pnlPick = nullptr;
    QLabel *lblPick = nullptr;
    DataGrid *dbgPick = nullptr;
    QPushButton *btnPickOK = nullptr, *btnPickExit = nullptr;
    QPushButton *btnSave = nullptr, *btnExit = nullptr;

    // windows opened from here, created on first use
    TF_Dwgl *m_units = nullptr;
    TF_Color *m_colours = nullptr;
    TF_HJxx *m_shelves = nullptr;
    TF_Spxxgl_Pic *m_camera = nullptr;
    TF_Spxxgl_Sele *m_lineDialog = nullptr;
    TF_Spxxgl_PlImport *m_import = nullptr;

private:
    void openPickPanel(PickMode mode);
    void filterPick(const QString &text);
    void openLineDialog(const QString &mode, const QString &component, qint64 lineId);
    void placePanels();

    PanelMeasures m_measures;
    QString m_listTag;
};

} // namespace jxc::masterdata

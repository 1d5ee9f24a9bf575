// The form the goods editors share: the new-goods editor TF_Spxxgl_Add
// (spxxgladd.h) and the modify editor TF_Spxxgl_Modi (spxxglmodi.h).
//
// The "商品信息" group holds the record's fields; beside it the picture with
// its "操作" button (camera, file, clear); below it the material panel, shown
// while "该商品由其他配料组成" is ticked. Two panels open over the form: the
// class panel (the goods class tree with "确认", "退出" and the class menu
// "操作") and the goods pick panel of the material list.
//
// Keys: F5 saves, Esc closes the window, Enter moves to the next field; with
// the pick panel open F5 takes the picked goods and Esc closes the panel.
//
// A photo taken with the camera is kept under the operator's scratch name
// until the item is saved (then stored as picture/<code>.jpg) and is dropped
// when the editor closes without saving.
#pragma once

#include "masterdata/goodsclasslogic.h"
#include "masterdata/goodslogic.h"
#include "masterdata/plxxlogic.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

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

class GoodsEditor : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Modify };
    enum class PickMode { Component, CopyList };  // "0" and "1"

    Mode mode() const { return m_mode; }
    // What the form holds, as the save takes it.
    GoodsInput input() const;
    // The key of the material lines shown: the provisional key of a new
    // item, the code before the change of an item being modified.
    virtual QString productKey() const = 0;

    // Controls the tests and the windows reach.
    DataGrid *materialGrid() const { return dbgPl; }
    DataGrid *pickGrid() const { return dbgPick; }
    GoodsClassTree *classTree() const { return tvClass; }
    QFrame *classPanel() const { return pnlClass; }
    QFrame *pickPanel() const { return pnlPick; }
    QGroupBox *materialPanel() const { return grpPl; }
    QMenu *classMenu() const { return m_classMenu; }
    QMenu *pictureMenu() const { return m_picMenu; }
    QLabel *pictureLabel() const { return imgPic; }
    bool hasPicture() const { return !m_image.isNull(); }
    // The picture the save would store ('' for none) and whether it is a camera photo.
    PictureChoice pendingPicture() const { return {m_picSource, m_picFromCamera}; }
    PickMode pickMode() const { return m_pickMode; }
    int classKey() const { return m_classKey; }
    QString classSn() const { return m_classSn; }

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
    virtual void btnCameraClick();  // the "操作" button itself
    void btnPhotoClick();          // "拍照(&X)"
    void btnBrowseClick();         // "浏览(&Y)"
    virtual void btnClearPicClick() = 0;  // "清除(&Z)"
    void btnColorClick();          // the button beside the colour list
    void btnHjxxClick();           // the button beside the shelf list
    void reject() override;        // Esc and "退出(Esc)"

protected:
    GoodsEditor(Mode mode, const QString &objectName, const QString &caption, QWidget *parent);
    ~GoodsEditor() override;

    // The set-up steps both editors share.
    bool loadClassTree();        // false (and "请添加商品类别！" for a new item) when there is no class
    void fillLists();            // shelves, colours, units ("增加新单位..." first)
    void positionClassTree();    // the second node when there are two or more
    void applyVisibility();      // setVisible and the level prices, the formats
    void setCommissionKind(int kind, double value);
    void reloadMaterials();
    void showPicture(const QImage &image);
    void clearPicture();
    void forgetPendingPicture();  // drops a camera photo, forgets a chosen file
    // The class chosen in the class panel: false for none or the root.
    bool takeClass(const QVariantMap &row);
    virtual void classChosen() {}
    virtual bool operatorsOnly() const = 0;
    void runCamera();
    bool panelsOpen() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

    Mode m_mode;
    GoodsLogic m_logic;
    PlxxLogic m_plxx;
    GoodsClassLogic m_classLogic;
    PickMode m_pickMode = PickMode::Component;
    QString m_classSn;
    int m_classKey = 0;   // the class number (gc_cid) goods codes begin with
    QImage m_image;
    QString m_picSource;  // file the save stores as the item's picture
    bool m_picFromCamera = false;
    bool m_saved = false;
    bool m_costBusy = false;

    // --- fields ---------------------------------------------------------------------
    QGroupBox *grpInfo = nullptr;
    QLineEdit *edtLb = nullptr;      // 所属类别 (read-only)
    QPushButton *btnClass = nullptr;
    QLineEdit *edtSpbh = nullptr;    // 商品编号
    QLineEdit *edtSpmc = nullptr;    // 商品名称
    QLineEdit *edtGgxh = nullptr;    // 规格型号
    QComboBox *ComDw = nullptr;      // 单位
    QComboBox *comColor = nullptr;   // 商品颜色
    QPushButton *btnColor = nullptr;
    QComboBox *comHjxx = nullptr;    // 所在货架
    QPushButton *btnHjxx = nullptr;
    QLineEdit *edtCd = nullptr;      // 产品产地
    QLineEdit *edtBz = nullptr;      // 备注
    QLineEdit *edtTxm = nullptr;     // 商品条码
    CurrencyEdit *edtJj = nullptr;   // 预设进价
    CurrencyEdit *edtPjjj = nullptr; // 商品均价
    CurrencyEdit *edtCbze = nullptr; // 成本总额
    CurrencyEdit *edtSj = nullptr;   // 预设售价
    CurrencyEdit *edtSj1 = nullptr, *edtSj2 = nullptr, *edtSj3 = nullptr, *edtSj4 = nullptr, *edtSj5 = nullptr;
    CurrencyEdit *edtJjgj = nullptr; // 计件工价
    CurrencyEdit *edtQckc = nullptr; // 期初库存
    CodeComboBox *comCk = nullptr;   // 期初仓库
    QLineEdit *edtZdkc = nullptr;    // 库存下限
    QComboBox *comTclb = nullptr;    // commission kind
    CurrencyEdit *edtTc = nullptr;   // commission value
    QLabel *lblTc = nullptr;
    QLabel *lblTcUnit = nullptr;
    QCheckBox *chkZp = nullptr;      // 该商品可作为赠品
    QCheckBox *chkCmtx = nullptr;    // 重名提醒
    QCheckBox *chkPl = nullptr;      // 该商品由其他配料组成
    QList<QWidget *> m_colourWidgets, m_shelfWidgets, m_originWidgets, m_levelWidgets, m_openingWidgets,
        m_costWidgets;
    // picture
    QLabel *imgPic = nullptr;
    QLineEdit *edtPic = nullptr;
    QToolButton *btnPic = nullptr;
    QMenu *m_picMenu = nullptr;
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
    void buildForm();
    void buildPanels();
    void unitActivated(int index);
    void openCodeList(QDialog *window, QComboBox *combo);
    QString listTag() const;
    void costChanged(bool fromTotal);
    void commissionChanged(int kind);
    void updateClassMenu();
    void openPickPanel(PickMode mode);
    void placePanels();
    void filterPick(const QString &text);
    void compositeToggled(bool on);
    void openLineDialog(const QString &mode, const QString &component, qint64 lineId);
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace jxc::masterdata

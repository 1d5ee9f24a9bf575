// The goods list window TF_Spxxgl ("商品信息管理"): the goods class tree on
// the left with its class search box and class menu, the goods grid on the
// right with its search box, the tick box "显示禁用商品", the buttons and the
// goods menu. From here the goods editors, the picture viewer, the class
// picker and the class move dialog are opened; the grid exports to .xlsx and
// prints through report/spxx.fr3. "导入" opens the goods import, "条码" the
// barcode window; the menu prints price labels through report/goodsprice.fr3
// and opens the batch dialogs (batch prices, batch delete, search code).
#pragma once

#include "masterdata/goods/goodsclasslogic.h"
#include "masterdata/goods/goodslogic.h"
#include "masterdata/goods/spxxgllogic.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;

namespace jxc {
class DataGrid;
class GoodsClassTree;
class KeywordEdit;
}

namespace jxc::masterdata {

class TF_Spxxgl_Add;
class TF_Spxxgl_Modi;
class TF_Spxxgl_Pic2;
class TF_Spxxgl_Class;
class TF_Spxxgl_Move;
class TF_Spxxgl_Import;
class TF_Tmdy;
class TF_Spxxgl_Pfj;
class TF_Spxxgl_Dele;
class TF_Spxxgl_JmModi;

class TF_Spxxgl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl(QWidget *parent = nullptr);

    DataGrid *grid() const { return cxGrid; }
    GoodsClassTree *classTree() const { return DBTreeView; }
    KeywordEdit *searchEdit() const { return tkey; }
    QLineEdit *classSearchEdit() const { return edtClassKey; }
    QCheckBox *disabledBox() const { return chkDisp; }
    QLabel *searchLabel() const { return lblSearch; }
    const GoodsListFilter &filter() const { return m_filter; }
    bool hasCopy() const { return m_copyId > 0; }

    // The editors and dialogs, created on first use.
    TF_Spxxgl_Add *addEditor();
    TF_Spxxgl_Modi *modiEditor();

    // The menus as the right mouse button fills them.
    void fillGoodsMenu(QMenu *menu);
    void fillClassMenu(QMenu *menu);

public Q_SLOTS:
    void btnAdd2Click();       // "增加"
    void btnModi2Click();      // "修改", "修改(&M)", double click
    void btnDele2Click();      // "删除", "删除(&N)"
    void btnExport2Click();    // "导出"
    void btn_PrinClick();      // "打印", "打印商品信息(&Z)"
    void btnCopyClick();       // "复制(&O)"
    void btnPasteClick();      // "粘贴(&P)"
    void btnRForbidClick();    // "禁用(&S)"
    void btnRForbidPlClick();  // "批量禁用(&T)"
    void btnRModiLbClick();    // "修改类别(&Q)"
    void btnRClassGoodsClick();  // "显示该类别商品(&V)"
    void btnRPicClick();       // "查看图片(&D)"
    void chkDispClick();       // "显示禁用商品"
    void hcjSx();              // the search
    void classSearch();        // the button beside "类别名称："
    void btnAddClick();        // "创建类别(&W)"
    void btnRenameClick();     // "重命名(&X)"
    void btnDelClick();        // "删除类别(&Y)"
    void btnMoveLevelClick();  // "类别移动(&Z)"
    void btnImport2Click();    // "导入"
    void btn_TxmClick();       // "条码"
    void btnRDelePlClick();    // "批量删除(&R)"
    void btnRJmModiClick();    // "修改简码(&U)"
    void btnRPfjClick();       // "批量定义批发价(&W)"
    void btnRPrinSeleClick();  // "打印被选择商品的标价签(&X)"
    void btnRPrinAllClick();   // "打印所有商品的标价签(&Y)"

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void formActivate();
    void runQuery(const QString &selectCode = QString());
    // Makes `node` of the class tree current, opened and in view, quietly.
    void showClassNode(QTreeWidgetItem *node);
    // After a class was deleted or moved: the tree reloaded and every
    // goods listed again.
    void reloadClassesAndQuery();
    void updateFooter();
    void applyColumnRules();
    void treeClicked(int key);
    void searchTextChanged(const QString &text);
    void classKeyTyped(const QString &text);
    void sortRequested(const QString &field, Qt::SortOrder order);
    void refreshAfterForbid();
    // The ids of the selected goods (the current one when none is
    // selected); a 取消 of the read throws OperationCancelled.
    QList<qint64> selectedIds() const;
    // selectedIds(); false (after telling the operator) when the read was cancelled.
    bool readSelectedIds(QList<qint64> &ids) const;
    QString currentCode() const;

    GoodsListLogic m_logic;
    GoodsLogic m_goods;
    GoodsClassLogic m_classLogic;
    GoodsListFilter m_filter;
    qint64 m_copyId = 0;
    bool m_treeBusy = false;  // the tree is being reloaded from code
    TF_Spxxgl_Add *m_add = nullptr;
    TF_Spxxgl_Modi *m_modi = nullptr;
    TF_Spxxgl_Pic2 *m_pic = nullptr;
    TF_Spxxgl_Class *m_classPicker = nullptr;
    TF_Spxxgl_Move *m_move = nullptr;
    TF_Spxxgl_Import *m_import = nullptr;
    TF_Tmdy *m_tmdy = nullptr;
    TF_Spxxgl_Pfj *m_pfj = nullptr;
    TF_Spxxgl_Dele *m_dele = nullptr;
    TF_Spxxgl_JmModi *m_jmModi = nullptr;

    QLineEdit *edtClassKey = nullptr;
    QPushButton *btnClassSearch = nullptr;
    GoodsClassTree *DBTreeView = nullptr;
    QLabel *lblSearch = nullptr;
    KeywordEdit *tkey = nullptr;
    QPushButton *btnSearch = nullptr;
    QCheckBox *chkDisp = nullptr;
    DataGrid *cxGrid = nullptr;
    QPushButton *btnAdd2 = nullptr, *btnModi2 = nullptr, *btnDele2 = nullptr, *btnExport2 = nullptr,
                *btnImport2 = nullptr, *btnExit = nullptr, *btn_Prin = nullptr, *btn_Txm = nullptr;
};

} // namespace jxc::masterdata

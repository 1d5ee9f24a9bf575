// The class move dialog TF_Spxxgl_Move ("商品类别移动"): moves the class the
// goods list hands in (setSourceKey) to a place relative to the class chosen
// in the dialog's own tree, through GoodsClassLogic::moveClass. Accepted when
// the class moved; the caller then reloads its tree and goods.
#pragma once

#include "masterdata/goods/goodsclasslogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace jxc {
class GoodsClassTree;
}

namespace jxc::masterdata {

class TF_Spxxgl_Move : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Move(QWidget *parent = nullptr);

    // The class to move (the class selected in the goods list's tree).
    void setSourceKey(int key) { m_sourceKey = key; }
    int sourceKey() const { return m_sourceKey; }
    int targetKey() const { return m_targetKey; }
    MovePlacement placement() const;
    GoodsClassTree *targetTree() const { return tvClass; }

public Q_SLOTS:
    void btnOKClick();
    // The class clicked in the target tree becomes the target.
    void selectNode(int key);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();

    GoodsClassLogic m_logic;
    int m_sourceKey = -1;
    int m_targetKey = -1;
    QLabel *lblSource = nullptr;
    QLabel *lblTarget = nullptr;
    QComboBox *comPlacement = nullptr;
    GoodsClassTree *tvClass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace jxc::masterdata

// The class picker TF_Spxxgl_Class ("修改商品类别"): the goods list hands in
// the number of selected goods in ctx().gSeleKey; the picker hands back the
// chosen class code in ctx().gSeleKey (empty when cancelled). The goods list
// then moves its goods with GoodsClassLogic::changeGoodsClass.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace jxc {
class GoodsClassTree;
}

namespace jxc::masterdata {

class TF_Spxxgl_Class : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Class(QWidget *parent = nullptr);

    GoodsClassTree *classTree() const { return tvClass; }
    QString chosenCode() const { return m_code; }

public Q_SLOTS:
    void btnOKClick();
    void reject() override;  // "退出(Esc)": nothing is handed back

protected:
    void showEvent(QShowEvent *event) override;

private:
    void classClicked(int key);

    QString m_code;
    QLabel *lblCount = nullptr;
    QLabel *lblClass = nullptr;
    GoodsClassTree *tvClass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata

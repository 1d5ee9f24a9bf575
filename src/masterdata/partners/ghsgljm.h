// The search-code dialog TF_Ghsgl_Jm ("修改简码"), which both partner lists
// open from their menu item "修改简码(&W)".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace jxc {
class KeywordEdit;
}

namespace jxc::masterdata {

class TF_Ghsgl_Jm : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Jm(QWidget *parent = nullptr);
    void setPartner(const QString &name, const QString &jm);
    QString jm() const;
    KeywordEdit *jmEdit() const { return edtJm; }

public Q_SLOTS:
    void btnSaveClick();  // "保存(F5)": reports the save through gSeleKey "1"

private:
    QLabel *lblName = nullptr;
    KeywordEdit *edtJm = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata

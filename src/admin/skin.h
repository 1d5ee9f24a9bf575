// The skin window TF_Skin ("更换皮肤"): a name chosen in the list is
// applied at once; "确定更换" stores it as the operator's skin.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace jxc::admin {

class TF_Skin : public QDialog {
    Q_OBJECT
public:
    explicit TF_Skin(QWidget *parent = nullptr);

    QComboBox *skinList() const { return comSkin; }

public Q_SLOTS:
    void comSkinPropertiesChange();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();

    QComboBox *comSkin = nullptr;
    QPushButton *btnOK = nullptr;
};

} // namespace jxc::admin

// The two small pickers the document windows share: the handler picker
// TF_User2 ("选择经办人") and the print-style picker TF_PrinSele
// ("选择打印单据样式").
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace jxc {
class DataGrid;
class KeywordEdit;
}

namespace jxc::docframe {

// A window's handler combo, refilled by the handler picker when the picker
// is opened under the window's tag (gListCaller). A combo that has gone is
// passed over.
void registerHandlerCombo(const QString &tag, QComboBox *combo);
void unregisterHandlerCombo(const QString &tag);
QComboBox *handlerCombo(const QString &tag);

class TF_User2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_User2(QWidget *parent = nullptr);
    static TF_User2 *instance();  // created on first use (F_User2)
    DataGrid *grid() const { return cxGridView; }

public Q_SLOTS:
    void btnOKClick();     // "确定(F5)"
    void btnAddClick();    // "添加(F8)"
    void btnModiClick();   // "修改(F9)"
    void searchKeys();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void formActivate();

    QLabel *Label1 = nullptr;
    KeywordEdit *tkey = nullptr;
    QPushButton *btnSearch = nullptr;
    DataGrid *cxGridView = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_PrinSele : public QDialog {
    Q_OBJECT
public:
    explicit TF_PrinSele(QWidget *parent = nullptr);
    static TF_PrinSele *instance();  // created on first use (F_PrinSele)
    QRadioButton *first() const { return rPrin1; }
    QRadioButton *second() const { return rPrin2; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();

    QRadioButton *rPrin1 = nullptr;
    QRadioButton *rPrin2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace jxc::docframe

// LineDialog: the line dialog of the document windows (TF_Cgjh_Sele for
// purchase receipts): one goods item with its stock and history, and the
// quantity, unit price, amount and remark of the line. The opener sets
// gSeleMode and gSeleKey and the target; the logic is LineEditor.
#pragma once

#include "docframe/lineeditor.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace jxc {
class CurrencyEdit;
class DataGrid;
}

namespace jxc::docframe {

class LineDialog : public QDialog {
    Q_OBJECT
public:
    LineDialog(const DocKind &kind, const QString &formName, const QString &caption, QWidget *parent = nullptr);
    LineEditor &editor() { return m_editor; }
    // The row edited and the target document; mode and goods come from
    // gSeleMode and gSeleKey at activation.
    void setTarget(const LineTarget &target) { m_target = target; }
    LineValues values() const;
    // A gift line dialog: quantity and remark only.
    void setGift(bool gift) { m_editor.setGift(gift); }
    // The price picker hands a price in.
    void takePrice(double price);

public Q_SLOTS:
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formActivate();
    void recompute();
    void amountTyped();
    void historyPicked(int row);
    void discountTyped();
    void pickPrice();

    LineEditor m_editor;
    LineTarget m_target;
    bool m_loading = false;
    bool m_historyPrice = false;
    bool m_discountShown = false;
    bool m_shownOnce = false;

    QLabel *gsn = nullptr;
    QLabel *gname = nullptr;
    QLabel *ggname = nullptr;
    QLabel *dwname = nullptr;
    QLabel *colorname = nullptr;
    QLabel *labColor = nullptr;
    QLabel *gbz = nullptr;
    QLabel *gsccs = nullptr;
    QLabel *gkc = nullptr;
    QLabel *gscjj = nullptr;
    QLabel *labScjj = nullptr;
    QLabel *labPrice = nullptr;
    QLabel *labSalePrice = nullptr;
    QLabel *tgsj = nullptr;  // the sale price where it replaces the price edit
    QLabel *labAmount = nullptr;
    QLabel *labNote = nullptr;
    CurrencyEdit *tgpjjj = nullptr;
    CurrencyEdit *tsl = nullptr;
    CurrencyEdit *tzje = nullptr;
    QLabel *Ldzl = nullptr;
    CurrencyEdit *tdzl = nullptr;
    QLabel *ldazhe = nullptr;
    QLabel *Lzhj2 = nullptr;
    QLabel *lzhj = nullptr;
    QLabel *lcbj = nullptr;
    CurrencyEdit *tcbj = nullptr;
    QToolButton *btnSpsj = nullptr;
    QLabel *labSl = nullptr;
    QLineEdit *tnote = nullptr;
    DataGrid *cxGridView = nullptr;
    // The kind's line fields by name, and the grid that follows the quantity.
    QMap<QString, QWidget *> m_fields;
    QWidget *m_detailPage = nullptr;
    DataGrid *cxGridPl = nullptr;
    void reloadDetail();
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace jxc::docframe

// The batch dialogs of the goods list (the work is BatchGoodsLogic's,
// spxxglbatchlogic.h):
//   TF_Spxxgl_Pfj    "批量定义批发价"  one price of many goods as a multiple of another
//   TF_Spxxgl_Dele   "批量删除商品"    delete the selected goods, one result line per refusal
//   TF_Spxxgl_JmModi "简码修改"        the search code of one goods item
// The goods list hands each its rows before showing it; F5 and Esc act as
// the dialog's save and exit buttons.
#pragma once

#include "masterdata/goods/spxxglbatchlogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace jxc {
class CurrencyEdit;
class KeywordEdit;
}

namespace jxc::masterdata {

class TF_Spxxgl_Pfj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pfj(QWidget *parent = nullptr);
    // The class of the goods list's current row ("当前类别").
    void setCurrentClass(const QString &classSn, const QString &className);

    QComboBox *levelCombo() const { return comLevel; }
    QComboBox *baseCombo() const { return comBase; }
    QComboBox *rangeCombo() const { return comRange; }
    CurrencyEdit *factorEdit() const { return edtFactor; }

public Q_SLOTS:
    void btnSaveClick();  // "保存(F5)"

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_classSn;
    QLabel *lblClass = nullptr;
    QComboBox *comLevel = nullptr;
    QComboBox *comBase = nullptr;
    CurrencyEdit *edtFactor = nullptr;
    QComboBox *comRange = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Spxxgl_Dele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Dele(QWidget *parent = nullptr);
    // The goods list's selected rows, in selection order.
    void setSelection(const QList<GoodsRef> &goods);
    QPlainTextEdit *resultBox() const { return memResult; }

public Q_SLOTS:
    void btnDeleClick();  // "确认删除(F5)"

Q_SIGNALS:
    // Goods were deleted: the list reloads while the dialog stays open.
    void goodsDeleted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCount();

    BatchGoodsLogic m_logic;
    QList<GoodsRef> m_goods;
    QLabel *lblCount = nullptr;
    QPlainTextEdit *memResult = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Spxxgl_JmModi : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_JmModi(QWidget *parent = nullptr);
    // The goods list's current row.
    void setGoods(qint64 id, const QString &name, const QString &searchCode);
    KeywordEdit *searchCodeEdit() const { return edtJm; }

public Q_SLOTS:
    void saveValue();  // "保存(F5)"

private:
    qint64 m_id = 0;
    QLabel *lblName = nullptr;
    KeywordEdit *edtJm = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata

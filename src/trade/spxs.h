// The sales desk TF_Spxs ("商品销售") and its dialogs: the goods browser
// TF_Spxs_Add ("增加商品(商品销售)"), the gift browser TF_Spxs_Add2
// ("增加商品(商品赠送)"), the line dialogs TF_Spxs_Sele ("商品信息(商品销售)")
// and TF_Spxs_Sele2 ("商品信息(商品赠送)"), the price picker TF_Price
// ("商品售价选择"), the kit picker TF_Spxs_Clsele ("商品套料选择") and the
// audit dialog TF_Spxs_Check ("单据审核确认"). The window is the document
// frame over the sale's descriptor (spxskind.h).
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "trade/auditcheck.h"
#include "trade/spxskind.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QLabel;
class QPushButton;

namespace jxc {
class CurrencyEdit;
class DataGrid;
class KeywordEdit;
}

namespace jxc::trade {

class TF_Spxs_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Spxs_Add(QWidget *parent = nullptr);
};

class TF_Spxs_Add2 : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Spxs_Add2(QWidget *parent = nullptr);
};

class TF_Spxs_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Sele(QWidget *parent = nullptr);
    ~TF_Spxs_Sele() override;
};

class TF_Spxs_Sele2 : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Sele2(QWidget *parent = nullptr);
};

// The price picker: the six prices of a goods item; a double-click or its
// button hands the price back to the caller registered under gSubTag.
class TF_Price : public QDialog {
    Q_OBJECT
public:
    using HandBack = std::function<void(double price)>;
    // The line dialogs register here ("spxs" the sales line dialog; the
    // customer return its own tag).
    static void registerCaller(const QString &tag, HandBack handBack);
    static void unregisterCaller(const QString &tag);

    // Shows the prices of `goods` for the caller registered under `tag`,
    // which takes the price picked; -1, the kinds' pricePicker's "nothing
    // to set here".
    static double pickFor(const QString &tag, QWidget *parent, const QString &goods);

    explicit TF_Price(QWidget *parent = nullptr);
    void setGoods(const QString &code);
    // Chooses price 0..5 (as its button).
    void choose(int level);

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QHash<QString, HandBack> &callers();
    QString m_code;
    QLabel *gsn = nullptr;
    QLabel *gname = nullptr;
    QList<CurrencyEdit *> m_prices;
};

// The kit picker: kits in use with their materials; the labels follow the
// focused kit. gSubTag "ok" when confirmed; the caller reads kitCode(),
// kitName() and kits().
class TF_Spxs_Clsele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Clsele(QWidget *parent = nullptr);
    QString kitCode() const;
    QString kitName() const;
    double kits() const;

public Q_SLOTS:
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();
    void setPlxx();
    void search();

    KeywordEdit *tkey = nullptr;
    DataGrid *cxGridView = nullptr;
    QLabel *gsn = nullptr;
    QLabel *gname = nullptr;
    CurrencyEdit *tsl = nullptr;
    DataGrid *cxGrid1View = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Writes a kit's materials as the entry's lines; returns the note text.
using KitIssue = QString (*)(docframe::DocEntry &entry, const QDate &date, const QString &kit, const QString &kitName,
                             double kits);
// The kit issue of the sales desk ("材料套料出库(F3)") and of the requisition
// ("材料套料领用(F3)"): the kit picker opens with gSeleMode `mode`; a
// confirmed kit, where the window may replace its lines, is asked about when
// a material is short over all warehouses, then `issue` writes it and its
// text becomes the note.
void runKitIssue(docframe::DocWindow &window, TF_Spxs_Clsele *picker, const QString &mode, KitIssue issue);

class TF_Spxs_Check : public AuditCheckDialog {
    Q_OBJECT
public:
    explicit TF_Spxs_Check(qint64 headerId, QWidget *parent = nullptr);
};

class TF_Spxs : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Spxs(QWidget *parent = nullptr);
    docframe::GoodsBrowser *giftBrowser();
    // The kit picker, created on first use.
    TF_Spxs_Clsele *kitPicker();

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    docframe::LineDialog *lineDialogForRow(const QVariantMap &line) override;
    void runAuditDialog(qint64 headerId) override;
    // The date box shows the time of day too when sales are stored with it
    // (cs_cs014), set to now with the date at activation.
    void showEvent(QShowEvent *event) override;

private:
    docframe::GoodsBrowser *m_giftBrowser = nullptr;
    TF_Spxs_Sele2 *m_giftDialog = nullptr;
    TF_Spxs_Clsele *m_kitPicker = nullptr;
};

} // namespace jxc::trade

// TF_Cpjg_Bf "产品报废": the scrap dialog of a processed line. It shows the
// line's product and processed quantity and scraps the typed quantity
// through CpjgScrap; the quantity edit takes no minus sign and keeps its
// value from one opening to the next.
#pragma once

#include "production/cpjgscrap.h"

#include <QDialog>

class QLabel;

namespace jxc {
class CurrencyEdit;
}

namespace jxc::production {

class TF_Cpjg_Bf : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cpjg_Bf(QWidget *parent = nullptr);

    // The line the next opening works on; false when it is no line of an
    // audited order.
    bool setLine(qint64 lineId);
    const ScrapLine &line() const { return m_line; }
    // True after a scrap was written in the last opening.
    bool scrapped() const { return m_scrapped; }

public Q_SLOTS:
    void btnOKClick();  // "确定(F5)"

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScrapLine m_line;
    bool m_scrapped = false;
    QLabel *gsn = nullptr;
    QLabel *gname = nullptr;
    QLabel *ggname = nullptr;
    QLabel *dwname = nullptr;
    QLabel *dename = nullptr;
    QLabel *colorname = nullptr;
    QLabel *jgsl = nullptr;
    QLabel *jgnote = nullptr;
    CurrencyEdit *tsl = nullptr;
};

} // namespace jxc::production

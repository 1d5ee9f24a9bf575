// Widgets the registration lists and the ledgers share: the partner panel
// (a floating grid of the partners over the window, filtered as the name is
// typed, picked with "确定(F5)" or a double-click) and small builders.
#pragma once

#include "accounts/accountkinds.h"

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace jxc {
class DataGrid;
}

namespace jxc::accounts {

QPushButton *makeAccountButton(QWidget *parent, const QString &name, const QString &text);
QLabel *makeAccountLabel(QWidget *parent, const QString &text, const QString &name = QString());

class PartnerPanel : public QFrame {
    Q_OBJECT
public:
    PartnerPanel(const PartnerSide &side, QWidget *parent);
    DataGrid *grid() const { return m_grid; }

    // The partners that are not forbidden, in row order.
    void reload();
    // Shows the panel over the window's middle; `clearFilter` shows every partner.
    void open(bool clearFilter);
    // Rows whose name or search code (suppliers also the code) contain the
    // trimmed text; every row for an empty text.
    void filter(const QString &text);
    // Picks the current row (as "确定(F5)"): false when there is none.
    bool pickCurrent();

Q_SIGNALS:
    void picked(const QString &code, const QString &name);

private:
    const PartnerSide &m_side;
    DataGrid *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_exit = nullptr;
};

} // namespace jxc::accounts

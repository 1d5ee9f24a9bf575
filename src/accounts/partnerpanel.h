// Widgets the registration lists and the ledgers share: the partner panel
// (a floating grid of the partners over the window, filtered as the name is
// typed, picked with "确定(F5)" or a double-click) and small builders.
#pragma once

#include "accounts/accountkinds.h"

#include <QFrame>
#include <QString>
#include <functional>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace jxc {
class DataGrid;
class DateEdit;
class DatePresetMenu;
class KeywordEdit;
}

namespace jxc::accounts {

QPushButton *makeAccountButton(QWidget *parent, const QString &name, const QString &text);
QLabel *makeAccountLabel(QWidget *parent, const QString &text, const QString &name = QString());

class PartnerPanel : public QFrame {
    Q_OBJECT
public:
    PartnerPanel(const PartnerSide &side, QWidget *parent);
    DataGrid *grid() const { return m_grid; }
    const PartnerSide &side() const { return m_side; }

    // The partners that are not forbidden, in row order.
    void reload();
    // The rows of a statement of the window's own (the side's column names).
    void reload(const QString &sql, const QVariantList &binds);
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

// The filter bar of the registration lists and the ledgers: "查询日期：" with
// the two pickers and the date-preset menu, the partner name box with its
// picker button over `panel`, "单据号/备注：" and "查询(F2)". Every way of
// asking runs `search`; a partner picked in the panel is written into the
// box, its code into `*pickedCode`, and searched for.
struct FilterBar {
    DateEdit *tdate1 = nullptr;
    DateEdit *tdate2 = nullptr;
    DatePresetMenu *PopupMenu_Date = nullptr;
    KeywordEdit *tghs = nullptr;
    QPushButton *btnSeleGhs = nullptr;
    KeywordEdit *tkey = nullptr;
    QPushButton *btnSearch1 = nullptr;
    QHBoxLayout *layout = nullptr;
};
FilterBar buildFilterBar(QWidget *window, PartnerPanel *panel, const std::function<void()> &search,
                         QString *pickedCode);
// The keys of these windows: while the partner panel is shown Esc hides it
// and F5 picks, nothing else; otherwise F2 searches. True when the key was
// taken (the window passes the others on: Esc closes it).
bool handleListKeys(PartnerPanel *panel, QKeyEvent *event, const std::function<void()> &search);

} // namespace jxc::accounts

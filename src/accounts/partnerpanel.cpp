/*
 * Builds the partner picker and the filter bar around it, and ties the two to the search of the
 * window that owns them. Typing in the name box opens the panel and narrows its grid; picking a
 * row emits a signal whose handler writes the name into the box and the code into the window's
 * string, then runs the search. The panel has to exist before the bar is built, because the bar
 * reads its captions and connects to it. The window also passes its key events through here first,
 * so that an open panel takes its own keys before the dialog reacts to them.
 */
#include "accounts/partnerpanel.h"

#include "core/db/db.h"
#include "masterdata/listwindow.h"
#include "ui/compactbutton.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/keywordedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::accounts {

QPushButton *makeAccountButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this Enter in an edit box would also
    // click one of them, on top of the box's own returnPressed search.
    b->setAutoDefault(false);
    // The least width is the text plus 24 pixels, but not below 72: a 40 pixel text gives 72, a 60
    // pixel text gives 84.
    setLeastButtonWidth(b, qMax(72, b->fontMetrics().horizontalAdvance(text) + 24));
    return b;
}

QLabel *makeAccountLabel(QWidget *parent, const QString &text, const QString &name)
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// The side is kept by reference, not copied, so the PartnerSide must outlive the panel. Its
// members supply the column names for the grid, the filter and the pick alike.
PartnerPanel::PartnerPanel(const PartnerSide &side, QWidget *parent) : QFrame(parent), m_side(side)
{
    setObjectName(QStringLiteral("RzPanelGhs"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The object name in the selector keeps the border and background to this frame; a bare QFrame
    // rule would also reach child widgets derived from QFrame.
    setStyleSheet(QStringLiteral("QFrame#RzPanelGhs { background: palette(window); border: 1px solid #7a8ca5; }"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridGhsView"));
    m_grid->addColumn(side.code, QStringLiteral("编号"), 70)->setFooterCount(QStringLiteral("记录数："));
    m_grid->addColumn(side.name, side.nameColumnCaption, 240);
    m_grid->addColumn(side.contact, QStringLiteral("联系人"), 70);
    m_grid->addColumn(side.tele, QStringLiteral("联系电话"), 110);
    m_grid->addColumn(side.address, QStringLiteral("联系地址"), 170);
    m_grid->setColumnAutoWidth(true);
    m_grid->view()->verticalHeader()->setDefaultSectionSize(24);
    m_ok = makeAccountButton(this, QStringLiteral("btnGhsOK"), QStringLiteral("确定(F5)"));
    m_exit = makeAccountButton(this, QStringLiteral("btnGhsExit"), QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({m_ok, m_exit});
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_grid, 1);
    v->addLayout(buttons);
    resize(740, 320);
    // A child widget is shown together with its parent unless it was hidden explicitly, so the
    // panel would otherwise cover the list as soon as the window opens.
    hide();
    connect(m_ok, &QPushButton::clicked, this, &PartnerPanel::pickCurrent);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &PartnerPanel::pickCurrent);
}

void PartnerPanel::reload()
{
    m_grid->setQuery(QStringLiteral("select * from %1 where %2=0 order by id").arg(m_side.table, m_side.forbid));
}

void PartnerPanel::reload(const QString &sql, const QVariantList &binds) { m_grid->setQuery(sql, binds); }

void PartnerPanel::open(bool clearFilter)
{
    if (clearFilter)
        m_grid->clearFilter();
    // The panel shrinks to fit a small window. Over a 600 by 380 parent it becomes 580 by 300 at x
    // 10, y 70, which leaves 10 pixels free on each side and below.
    if (QWidget *p = parentWidget()) {
        const int w = qMin(740, p->width() - 20);
        const int h = qMin(320, p->height() - 80);
        setGeometry((p->width() - w) / 2, 70, w, h);
    }
    show();
    // Siblings created after the panel lie above it in the stacking order, so it has to be raised
    // to float over the window's grid.
    raise();
}

void PartnerPanel::filter(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        m_grid->clearFilter();
        return;
    }
    QStringList fields{m_side.name, m_side.jm};
    if (m_side.codeMatches)
        fields << m_side.code;
    m_grid->setFilter(GridFilter::containsAny(fields, t));
}

bool PartnerPanel::pickCurrent()
{
    // With no current row the first one is taken, so typing a name and pressing F5 picks the top
    // match. On an empty grid nothing is emitted and the panel stays open.
    int row = m_grid->currentRow();
    if (row < 0 && m_grid->rowCount() > 0)
        row = 0;
    if (row < 0)
        return false;
    const QString code = m_grid->text(row, m_side.code);
    const QString name = m_grid->text(row, m_side.name);
    hide();
    Q_EMIT picked(code, name);
    return true;
}

// `search` is copied into the connections, so a temporary may be passed, but `pickedCode` is kept
// as a raw pointer and must live as long as the window. The returned layout has no parent yet; the
// caller has to put it into its own.
FilterBar buildFilterBar(QWidget *window, PartnerPanel *panel, const std::function<void()> &search,
                         QString *pickedCode)
{
    FilterBar b;
    b.tdate1 = new DateEdit(window);
    b.tdate1->setObjectName(QStringLiteral("tdate1"));
    b.tdate2 = new DateEdit(window);
    b.tdate2->setObjectName(QStringLiteral("tdate2"));
    QToolButton *btnDate = makeDatePresetButton(window, QStringLiteral("btnDate"));
    b.PopupMenu_Date = new DatePresetMenu(window);
    b.PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
    b.PopupMenu_Date->setPickers(b.tdate1, b.tdate2);
    b.tghs = new KeywordEdit(window);
    b.tghs->setObjectName(QStringLiteral("tghs"));
    b.tghs->setToolTip(QStringLiteral("回车键开始查询"));
    b.tghs->setPlaceholderText(QStringLiteral("回车键开始查询"));
    b.tghs->setMinimumWidth(150);
    b.btnSeleGhs = makeAccountButton(window, QStringLiteral("btnSeleGhs"), QStringLiteral("…"));
    makeCompactButton(b.btnSeleGhs);
    b.tkey = new KeywordEdit(window);
    b.tkey->setObjectName(QStringLiteral("tkey"));
    b.tkey->setMinimumWidth(120);
    b.btnSearch1 = makeAccountButton(window, QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"));

    b.layout = new QHBoxLayout;
    b.layout->addWidget(makeAccountLabel(window, QStringLiteral("查询日期：")));
    b.layout->addWidget(b.tdate1);
    b.layout->addWidget(makeAccountLabel(window, QStringLiteral("至")));
    b.layout->addWidget(b.tdate2);
    b.layout->addWidget(btnDate);
    b.layout->addSpacing(6);
    b.layout->addWidget(makeAccountLabel(window, panel->side().nameCaption));
    b.layout->addWidget(b.tghs);
    b.layout->addWidget(b.btnSeleGhs);
    b.layout->addSpacing(6);
    b.layout->addWidget(makeAccountLabel(window, QStringLiteral("单据号/备注：")));
    b.layout->addWidget(b.tkey);
    b.layout->addWidget(b.btnSearch1);

    DatePresetMenu *menu = b.PopupMenu_Date;
    KeywordEdit *box = b.tghs;
    QObject::connect(btnDate, &QToolButton::clicked, menu, [menu, btnDate] { menu->popupBelow(btnDate); });
    QObject::connect(menu, &DatePresetMenu::presetChosen, window, [search] { search(); });
    QObject::connect(b.btnSearch1, &QPushButton::clicked, window, [search] { search(); });
    QObject::connect(b.tghs, &QLineEdit::returnPressed, window, [search] { search(); });
    QObject::connect(b.tkey, &QLineEdit::returnPressed, window, [search] { search(); });
    // textEdited fires for the user's typing only. The setText done after a pick therefore does
    // not open the panel again.
    QObject::connect(b.tghs, &QLineEdit::textEdited, panel, [panel](const QString &t) {
        panel->open(false);
        panel->filter(t);
    });
    QObject::connect(b.btnSeleGhs, &QPushButton::clicked, panel, [panel] { panel->open(true); });
    QObject::connect(panel, &PartnerPanel::picked, window,
                     [box, pickedCode, search](const QString &code, const QString &name) {
                         // The name and the code must both be stored before the search runs,
                         // because the window builds its criteria from them.
                         box->setText(name);
                         *pickedCode = code;
                         search();
                     });
    return b;
}

bool handleListKeys(PartnerPanel *panel, QKeyEvent *event, const std::function<void()> &search)
{
    const int key = event->key();
    if (panel->isVisible()) {
        if (key == Qt::Key_Escape)
            panel->hide();
        else if (key == Qt::Key_F5)
            panel->pickCurrent();
        // F2 is swallowed while the panel is open, so no search runs behind it. F5 needs no search
        // here either, since a successful pick starts one through its signal.
        return key == Qt::Key_Escape || key == Qt::Key_F5 || key == Qt::Key_F2;
    }
    if (key == Qt::Key_F2) {
        search();
        return true;
    }
    return false;
}

} // namespace jxc::accounts

/*
 * Builds the filter row of the stock-ledger report windows and helps fill their grids. GoodsFilter
 * creates the controls inside the window and funnels presets, class picks, the button and Enter
 * into searchRequested(). The window then calls criteria() to read the current state of the
 * controls. GoodsClassPanel floats over the window and shares its read-only field with the row, so
 * reset() on the filter also resets the panel. The grid helpers at the end expect columns to be
 * added before footer sums are set on them.
 */
#include "accounts/goodsfilter.h"

#include "accounts/partnerpanel.h"
#include "masterdata/listwindow.h"
#include "stock/stockui.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/keywordedit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::accounts {

// --- class panel ---------------------------------------------------------------------------------

GoodsClassPanel::GoodsClassPanel(QWidget *window) : QFrame(window)
{
    setObjectName(QStringLiteral("RzPanel_GClass"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // The field is a child of the window, not of this panel, so it stays visible in the filter row
    // while the panel is hidden.
    tsplb = new QLineEdit(window);
    tsplb->setObjectName(QStringLiteral("tsplb"));
    tsplb->setReadOnly(true);
    tsplb->setMinimumWidth(110);
    // QLineEdit has no clicked signal, so eventFilter() watches the field for mouse presses.
    tsplb->installEventFilter(this);
    DBTreeView = new GoodsClassTree(this);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    DBTreeView->setHighlightCurrent(true);
    btnOk2 = makeAccountButton(this, QStringLiteral("btnOk2"), QStringLiteral("确定"));
    btnExit2 = makeAccountButton(this, QStringLiteral("btnExit2"), QStringLiteral("退出"));
    auto *buttons = dialogButtonRow({btnOk2, btnExit2});
    auto *v = new QVBoxLayout(this);
    v->addWidget(DBTreeView, 1);
    v->addLayout(buttons);
    resize(260, 340);
    hide();
    connect(btnOk2, &QPushButton::clicked, this, &GoodsClassPanel::pick);
    connect(btnExit2, &QPushButton::clicked, this, &QWidget::hide);
    connect(DBTreeView, &QTreeWidget::itemDoubleClicked, this, &GoodsClassPanel::pick);
}

void GoodsClassPanel::reset()
{
    hide();
    tsplb->clear();
    m_fieldClass.clear();
    DBTreeView->reload();
    // Open the tree down to its first leaf, then stand on the root.
    QTreeWidgetItem *node = DBTreeView->rootNode();
    // Follows first children only: with root > A > A1 the loop ends on A1, and scrolling to it
    // expands its parents. A root without children is itself the end, and a missing root skips
    // both steps.
    while (node && node->childCount() > 0)
        node = node->child(0);
    if (node)
        DBTreeView->scrollToItem(node);
    // Selecting the root comes last so that classCode() returns '' after a reset, which means no
    // class restriction.
    if (QTreeWidgetItem *root = DBTreeView->rootNode())
        DBTreeView->setCurrentItem(root);
}

QString GoodsClassPanel::classCode() const
{
    QTreeWidgetItem *current = DBTreeView->currentItem();
    if (!current || current == DBTreeView->rootNode())
        return QString();
    return GoodsClassTree::classOf(current).value(QStringLiteral("gc_sn")).toString();
}

QString GoodsClassPanel::className() const
{
    return DBTreeView->currentClass().value(QStringLiteral("gc_name")).toString();
}

// An empty field overrides the remembered code, so the text and the code cannot disagree once the
// field is cleared.
QString GoodsClassPanel::fieldClass() const { return tsplb->text().isEmpty() ? QString() : m_fieldClass; }

void GoodsClassPanel::open()
{
    QWidget *window = parentWidget();
    const QPoint at = tsplb->mapTo(window, QPoint(0, tsplb->height()));
    // Keeps the panel inside the window's right edge: a field at x=700 in a window 800 wide puts
    // the 260 wide panel at 540. In a window narrower than the panel the difference is negative
    // and x becomes 0.
    move(qMax(0, qMin(at.x(), window->width() - width())), at.y());
    show();
    // The panel shares its parent with the other controls, so it must be raised to cover them.
    raise();
    DBTreeView->setFocus();
}

void GoodsClassPanel::pick()
{
    const QString name = className();
    tsplb->setText(name);
    // Text and code are both stored before picked() is emitted, because a directly connected slot
    // may start a search that reads them. Picking the root shows its name but stores ''.
    m_fieldClass = classCode();
    hide();
    Q_EMIT picked(name);
}

bool GoodsClassPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tsplb && event->type() == QEvent::MouseButtonPress)
        open();
    // The press is passed on after opening the panel, so the field still handles it normally.
    return QFrame::eventFilter(watched, event);
}

// --- filter row ------------------------------------------------------------------------------------

GoodsFilter::GoodsFilter(QWidget *window, const QString &searchText) : QObject(window)
{
    tdate1 = new DateEdit(window);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = new DateEdit(window);
    tdate2->setObjectName(QStringLiteral("tdate2"));
    btnDate = makeDatePresetButton(window, QStringLiteral("btnDate"));
    PopupMenu_Date = new DatePresetMenu(window);
    PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
    PopupMenu_Date->setPickers(tdate1, tdate2);
    // The panel's constructor creates the class field, so the panel must exist before the field
    // can be taken from it and laid out.
    RzPanel_GClass = new GoodsClassPanel(window);
    tsplb = RzPanel_GClass->field();
    tsplb->setFixedWidth(110);
    comCk = new CodeComboBox(window);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(110);
    tkey = new KeywordEdit(window);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setMinimumWidth(130);
    btnSearch1 = makeAccountButton(window, QStringLiteral("btnSearch1"), searchText);

    layout = new QHBoxLayout;
    layout->addWidget(makeAccountLabel(window, QStringLiteral("查询日期：")));
    layout->addWidget(tdate1);
    layout->addWidget(makeAccountLabel(window, QStringLiteral("至")));
    layout->addWidget(tdate2);
    layout->addWidget(btnDate);
    layout->addSpacing(6);
    layout->addWidget(makeAccountLabel(window, QStringLiteral("商品类别：")));
    layout->addWidget(tsplb);
    layout->addSpacing(6);
    layout->addWidget(makeAccountLabel(window, QStringLiteral("仓库：")));
    layout->addWidget(comCk);
    layout->addSpacing(6);
    layout->addWidget(makeAccountLabel(window, QStringLiteral("商品相关信息：")));
    layout->addWidget(tkey);
    layout->addWidget(btnSearch1);

    connect(btnDate, &QToolButton::clicked, this, [this] { PopupMenu_Date->popupBelow(btnDate); });
    connect(PopupMenu_Date, &DatePresetMenu::presetChosen, this, &GoodsFilter::searchRequested);
    connect(RzPanel_GClass, &GoodsClassPanel::picked, this, &GoodsFilter::searchRequested);
    connect(btnSearch1, &QPushButton::clicked, this, &GoodsFilter::searchRequested);
    connect(tkey, &QLineEdit::returnPressed, this, &GoodsFilter::searchRequested);
}

void GoodsFilter::reset(const QDate &today)
{
    tkey->clear();
    // On the 17th of a month the period becomes the 1st to the 17th; on the 1st both dates are the
    // same day.
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    {
        // Refilling would otherwise emit the combo's change signals to whatever is connected to
        // it. The inner scope ends the blocking as soon as the list is filled.
        const QSignalBlocker block(comCk);
        stock::fillWarehouseCombo(comCk);
    }
    RzPanel_GClass->reset();
}

GoodsFilterCriteria GoodsFilter::criteria() const
{
    GoodsFilterCriteria c;
    c.from = tdate1->date();
    c.to = tdate2->date();
    c.ckSn = comCk->currentCode();
    // Reads the tree's current node rather than fieldClass(), so a node selected without
    // confirming it already counts in the next search.
    c.classSn = RzPanel_GClass->classCode();
    c.key = tkey->text();
    return c;
}

bool GoodsFilter::hidePanel()
{
    if (!RzPanel_GClass->isVisible())
        return false;
    RzPanel_GClass->hide();
    return true;
}

bool GoodsFilter::handleKey(QKeyEvent *event, const std::function<void()> &search)
{
    if (event->key() == Qt::Key_F2) {
        search();
        return true;
    }
    // hidePanel() runs only for Esc. The first Esc closes an open panel and is taken; the next
    // finds it hidden, returns false and is left to the window.
    return event->key() == Qt::Key_Escape && hidePanel();
}

// --- grids ------------------------------------------------------------------------------------------

void addBandColumns(DataGrid *grid, std::initializer_list<BandColumnDef> columns)
{
    for (const BandColumnDef &d : columns)
        grid->addColumn(QString::fromLatin1(d.field), QString::fromUtf8(d.caption), d.width)
            ->setBand(QString::fromUtf8(d.band));
}

void setRedFooterSums(DataGrid *grid, std::initializer_list<const char *> fields)
{
    for (const char *f : fields) {
        // Each name must belong to a column already in the grid, since the returned pointer is
        // used directly.
        GridColumn *c = grid->column(QString::fromLatin1(f));
        c->setFooterSum();
        c->setFooterColor(QColor(0xd0, 0, 0));
    }
}

void showReportRows(DataGrid *grid, const docframe::SqlText &query)
{
    // An empty query clears the grid, so rows of an earlier search do not stay on screen as if
    // they were the result.
    if (query.isEmpty())
        grid->clearData();
    else
        grid->setQuery(query.sql, query.binds);
}

} // namespace jxc::accounts

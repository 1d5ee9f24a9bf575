/*
 * Runs the sales desk window, the dialogs it opens and the actions behind its buttons. TF_Spxs
 * makes its gift browser, gift line dialog and kit picker on first need and keeps them for later
 * uses. Dialogs and callers talk through two fields of the login context: gSubTag carries the
 * price picker's caller tag or the kit picker's "ok", and gSeleMode tells the kit picker for whom
 * it runs. They are set before a dialog runs and cleared after it, as a left-over value would be
 * taken for an answer. The desk actions write through the entry functions and then call
 * refreshEntry to show the result.
 */
#include "trade/spxs.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/books/kcpdlock.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "docframe/docgrid.h"
#include "docframe/newgoods.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/formatsetters.h"
#include "ui/keywordedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTextEdit>
#include <QTime>
#include <QVBoxLayout>

namespace jxc::trade {

using namespace docframe;

namespace {

// TF_Spxs_Sele registers under this tag and spxsPickPrice asks under it. The two must agree, or
// choose() finds no callback and the picked price goes nowhere.
const QString kPriceTag = QStringLiteral("spxs");

// kc_sl is not a table field here: formActivate selects g_kc under that name. Both g_sj and g_pjjj
// are declared, and formActivate shows one of them according to the mode.
const ColumnDefs &kitColumns()
{
    static const ColumnDefs defs{column("g_sn", "商品编号", 95, ColumnRole::Text, ColumnFooter::Label, "记录数："),
                                 column("g_name", "商品名称", 180, ColumnRole::Text, ColumnFooter::CountValue),
                                 column("dw_name", "单位", 50),
                                 column("gg_name", "规格型号", 100),
                                 column("color_name", "颜色", 60, ColumnRole::Colour),
                                 column("g_sj", "预设售价", 85, ColumnRole::Price),
                                 column("g_pjjj", "成本价", 85, ColumnRole::Price),
                                 column("kc_sl", "库存数", 75, ColumnRole::Quantity)};
    return defs;
}

// pl_gsn and pl_sl come from the kit's material rows, the other fields from the material's own
// goods row, as joined in setPlxx. pl_sl is the quantity for one kit, not for the number of kits
// typed in.
const ColumnDefs &materialColumns()
{
    static const ColumnDefs defs{column("pl_gsn", "配料编号", 95, ColumnRole::Text, ColumnFooter::Count),
                                 column("g_name", "配料名称", 180, ColumnRole::Text, ColumnFooter::CountValue),
                                 column("dw_name", "单位", 50),
                                 column("gg_name", "规格型号", 100),
                                 column("pl_sl", "数量", 80, ColumnRole::Quantity, ColumnFooter::Sum),
                                 column("g_kc", "当前库存", 80, ColumnRole::Quantity, ColumnFooter::Sum)};
    return defs;
}

} // namespace

// --- browsers and line dialogs -------------------------------------------------------------------

TF_Spxs_Add::TF_Spxs_Add(QWidget *parent)
    : GoodsBrowser(spxsKind(), QStringLiteral("TF_Spxs_Add"), QStringLiteral("增加商品(商品销售)"), parent)
{
}

TF_Spxs_Add2::TF_Spxs_Add2(QWidget *parent)
    : GoodsBrowser(spxsGiftKind(), QStringLiteral("TF_Spxs_Add2"), QStringLiteral("增加商品(商品赠送)"), parent)
{
}

// Registers itself as the receiver of picked prices for as long as it lives. The map holds one
// callback per tag, so the latest registration is the one that gets the price.
TF_Spxs_Sele::TF_Spxs_Sele(QWidget *parent)
    : LineDialog(spxsKind(), QStringLiteral("TF_Spxs_Sele"), QStringLiteral("商品信息(商品销售)"), parent)
{
    TF_Price::registerCaller(kPriceTag, [this](double price) { takePrice(price); });
}

// The callback captures this dialog's raw pointer, so it has to leave the map with the dialog;
// otherwise a later pick would call into a destroyed object.
TF_Spxs_Sele::~TF_Spxs_Sele() { TF_Price::unregisterCaller(kPriceTag); }

// Works on the gift kind, whose completeLine sets price and amount to 0 and the discount to 1
// before the cost is worked out.
TF_Spxs_Sele2::TF_Spxs_Sele2(QWidget *parent)
    : LineDialog(spxsGiftKind(), QStringLiteral("TF_Spxs_Sele2"), QStringLiteral("商品信息(商品赠送)"), parent)
{
    setGift(true);
}

// The return value is no price. The picked price has already reached the line dialog through its
// takePrice callback by the time this returns.
double spxsPickPrice(QWidget *parent, const QString &goods) { return TF_Price::pickFor(kPriceTag, parent, goods); }

// --- TF_Price ------------------------------------------------------------------------------------

QHash<QString, TF_Price::HandBack> &TF_Price::callers()
{
    // A local static is built at the first call, so registering does not depend on the order in
    // which global objects are initialised.
    static QHash<QString, HandBack> map;
    return map;
}

void TF_Price::registerCaller(const QString &tag, HandBack handBack) { callers().insert(tag, std::move(handBack)); }

void TF_Price::unregisterCaller(const QString &tag) { callers().remove(tag); }

// The tag must stand while the dialog runs, because choose() looks the receiver up at the click
// and not beforehand. The picker lives on the stack, so runDialog may return only once the dialog
// is done with.
double TF_Price::pickFor(const QString &tag, QWidget *parent, const QString &goods)
{
    LoginContext &c = ctx();
    c.gSubTag = tag;
    TF_Price picker(parent);
    picker.setGoods(goods);
    masterdata::runDialog(&picker);
    c.gSubTag.clear();
    return -1;
}

TF_Price::TF_Price(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Price"));
    setWindowTitle(QStringLiteral("商品售价选择"));
    auto *g = new QGridLayout;
    gsn = new QLabel(this);
    gsn->setObjectName(QStringLiteral("gsn"));
    gname = new QLabel(this);
    gname->setObjectName(QStringLiteral("gname"));
    g->addWidget(makeLabel(this, QStringLiteral("商品编号：")), 0, 0, Qt::AlignRight);
    g->addWidget(gsn, 0, 1, 1, 2);
    g->addWidget(makeLabel(this, QStringLiteral("商品名称：")), 1, 0, Qt::AlignRight);
    g->addWidget(gname, 1, 1, 1, 2);
    const char *captions[] = {"0.预设售价：", "1.一级批发价：", "2.二级批发价：",
                              "3.三级批发价：", "4.四级批发价：", "5.五级批发价："};
    // The loop index is the price level everywhere: position in m_prices, object names, button and
    // database field. Level 2 gives tspsj2, btnSpsj2, grid row 4 and field g_sj2; level 0 has no
    // digit in its names. Inserting a row in the middle would shift what showEvent loads and what
    // choose() hands back.
    for (int i = 0; i < 6; ++i) {
        auto *e = new CurrencyEdit(this);
        e->setObjectName(i == 0 ? QStringLiteral("tspsj") : QStringLiteral("tspsj%1").arg(i));
        e->setReadOnly(true);
        auto *b = makeButton(this, i == 0 ? QStringLiteral("btnSpsj") : QStringLiteral("btnSpsj%1").arg(i),
                             QStringLiteral("选择"));
        g->addWidget(makeLabel(this, QString::fromUtf8(captions[i])), i + 2, 0, Qt::AlignRight);
        g->addWidget(e, i + 2, 1);
        g->addWidget(b, i + 2, 2);
        m_prices << e;
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
        e->installEventFilter(this);
    }
    auto *note = new QLabel(QStringLiteral("双击价格或点\n击对应的按钮\n选择价格"), this);
    note->setStyleSheet(QStringLiteral("color:#505050"));
    auto *btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *side = new QVBoxLayout;
    side->addWidget(note);
    side->addStretch();
    side->addWidget(btnCancel);
    auto *h = new QHBoxLayout(this);
    h->addLayout(g, 1);
    h->addLayout(side);
}

void TF_Price::setGoods(const QString &code) { m_code = code; }

// Loads the prices each time the program shows the dialog. Spontaneous show events come from the
// window system, for instance when a minimised window is restored, and need no new query.
void TF_Price::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // value(0) on an empty result gives an empty map, so an unknown goods code leads to blank
    // labels and prices of 0 rather than an error.
    const QVariantMap g = db::selectRows(QStringLiteral("select g_sn,g_name,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5 from "
                                                        "jxc_goods where g_sn=?"),
                                         {m_code}).value(0);
    gsn->setText(g.value(QStringLiteral("g_sn")).toString());
    gname->setText(g.value(QStringLiteral("g_name")).toString());
    for (int i = 0; i < m_prices.size(); ++i) {
        setJeEditFormat(m_prices[i]);
        m_prices[i]->setValue(
            g.value(i == 0 ? QStringLiteral("g_sj") : QStringLiteral("g_sj%1").arg(i)).toDouble());
    }
}

// Hands the price over before accept(), while gSubTag still names the caller. A tag without a
// registration gives an empty function; the price is then dropped and the dialog closes all the
// same.
void TF_Price::choose(int level)
{
    if (level < 0 || level >= m_prices.size())
        return;
    const HandBack back = callers().value(ctx().gSubTag);
    if (back)
        back(m_prices.at(level)->value());
    accept();
}

// --- TF_Spxs_Clsele ------------------------------------------------------------------------------

TF_Spxs_Clsele::TF_Spxs_Clsele(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxs_Clsele"));
    setWindowTitle(QStringLiteral("商品套料选择"));
    resize(900, 600);
    tkey = new KeywordEdit(this);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    cxGridView = makeGrid(this, QStringLiteral("cxGridView"), kitColumns());
    cxGridView->setColumnAutoWidth(true);
    gsn = new QLabel(this);
    gsn->setObjectName(QStringLiteral("gsn"));
    gname = new QLabel(this);
    gname->setObjectName(QStringLiteral("gname"));
    gname->setMinimumWidth(200);
    tsl = new CurrencyEdit(this);
    tsl->setObjectName(QStringLiteral("tsl"));
    tsl->setMaxTextLength(9);
    tsl->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    tsl->setStyleSheet(QStringLiteral("color:red; font-weight:bold"));
    cxGrid1View = makeGrid(this, QStringLiteral("cxGrid1View"), materialColumns());
    cxGrid1View->setColumnAutoWidth(true);
    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));

    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(this, QStringLiteral("输入商品编号或名称查询：")));
    top->addWidget(tkey, 1);
    top->addWidget(makeLabel(this, QStringLiteral("单击商品即可选中，双击确定选择")));
    auto *chosen = new QHBoxLayout;
    chosen->addWidget(makeLabel(this, QStringLiteral("商品编号：")));
    chosen->addWidget(gsn);
    chosen->addSpacing(16);
    chosen->addWidget(makeLabel(this, QStringLiteral("商品名称：")));
    chosen->addWidget(gname, 1);
    chosen->addWidget(makeLabel(this, QStringLiteral("出库套数：")));
    chosen->addWidget(tsl);
    auto *buttons = dialogButtonRow({btnOK, btnCancel});
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(cxGridView, 3);
    v->addLayout(chosen);
    v->addWidget(makeLabel(this, QStringLiteral("商品配料信息：")));
    v->addWidget(cxGrid1View, 2);
    v->addLayout(buttons);

    // Moving the focus, by mouse or by keyboard, reloads labels and materials. The double-click,
    // the button and F5 all confirm through btnOKClick, so its checks cannot be passed by.
    connect(cxGridView, &DataGrid::currentRowChanged, this, &TF_Spxs_Clsele::setPlxx);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &TF_Spxs_Clsele::btnOKClick);
    connect(tkey, &QLineEdit::textChanged, this, &TF_Spxs_Clsele::search);
    connect(btnOK, &QPushButton::clicked, this, &TF_Spxs_Clsele::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Spxs_Clsele::btnOKClick);
}

// These three read the widgets, which keep their contents after the dialog has closed. runKitIssue
// relies on that; the values last until formActivate resets them at the next showing.
QString TF_Spxs_Clsele::kitCode() const { return gsn->text(); }
QString TF_Spxs_Clsele::kitName() const { return gname->text(); }
double TF_Spxs_Clsele::kits() const { return tsl->value(); }

void TF_Spxs_Clsele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

// Puts the reused picker back to its starting state at each showing: no key, one kit, a fresh list
// and the first row focused. The caller must have set gSeleMode before, as it decides which price
// column is seen.
void TF_Spxs_Clsele::formActivate()
{
    gsn->clear();
    gname->clear();
    // Clearing a key that is not empty emits textChanged, so search() runs here and takes last
    // time's filter off before the new rows are loaded.
    tkey->clear();
    setSlEditFormat(tsl);
    // Set after setSlEditFormat so that this format is the one that stands for the kit count.
    tsl->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    tsl->setValue(1);
    // The requisition sees the cost, the desk the selling price.
    const bool requisition = ctx().gSeleMode == QLatin1String("bmly");
    setGridSql(cxGridView, {QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_tssp<>0 "
                                           "order by g_xspl desc"),
                            {}});
    applyColumnRules(cxGridView, kitColumns(), true);
    applyColumnRules(cxGrid1View, materialColumns(), true);
    // These two calls follow applyColumnRules so that the choice by mode has the last word: cost
    // price for "bmly", selling price for every other mode.
    cxGridView->column(QStringLiteral("g_sj"))->setVisible(!requisition);
    cxGridView->column(QStringLiteral("g_pjjj"))->setVisible(requisition);
    if (cxGridView->rowCount() > 0)
        cxGridView->setCurrentRow(0);
    // Called directly as well, because with an empty list no row gets focused and the labels and
    // materials still have to be emptied.
    setPlxx();
    tkey->setFocus();
}

void TF_Spxs_Clsele::setPlxx()
{
    // The labels follow the focused kit, so the kit tested is the kit issued.
    const int row = cxGridView->currentRow();
    // With no row focused the kit code is blanked, which is what makes btnOKClick return without
    // doing anything.
    if (row < 0) {
        gsn->clear();
        gname->clear();
        cxGrid1View->clearData();
        return;
    }
    gsn->setText(cxGridView->text(row, QStringLiteral("g_sn")));
    gname->setText(cxGridView->text(row, QStringLiteral("g_name")));
    // The label is the query's parameter, so it must be set before this line. The inner join
    // leaves out a material that has no goods row of its own.
    setGridSql(cxGrid1View, {QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.g_kc from jxc_plxx a,jxc_goods b "
                                            "where a.pl_gsn=b.g_sn and a.g_sn=? order by a.id"),
                             {gsn->text()}});
}

// Filters while the key is typed, matching it against name, short code, number and specification.
// The key is trimmed and raised to capitals first, so " ab1 " is looked up as "AB1"; a key of
// blanks takes the filter off.
void TF_Spxs_Clsele::search()
{
    const QString key = tkey->text().trimmed().toUpper();
    if (key.isEmpty())
        cxGridView->clearFilter();
    else
        cxGridView->setFilter(GridFilter::containsAny(
            {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name")}, key));
    // A filter can leave no row focused though rows remain. Focusing the first keeps a kit chosen,
    // and setPlxx then brings the labels in line with whatever is focused.
    if (cxGridView->currentRow() < 0 && cxGridView->rowCount() > 0)
        cxGridView->setCurrentRow(0);
    setPlxx();
}

void TF_Spxs_Clsele::btnOKClick()
{
    // Confirms the kit if it passes the tests; a failed test leaves the dialog open for another
    // try.
    const int row = cxGridView->currentRow();
    if (row < 0 || gsn->text().isEmpty())
        return;  // no kit listed
    // The desk sells the kit itself; the requisition issues its materials
    // and asks about their stock afterwards.
    if (ctx().gSeleMode != QLatin1String("bmly") && cxGridView->value(row, QStringLiteral("kc_sl")).toDouble() <= 0
        && !ctx().allowNegativeStock()) {
        prompt().information(QStringLiteral("库存为零不能销售！"), kTitleSystem, PromptIcon::Information);
        return;
    }
    // The count multiplies every material quantity in issueKit, so zero or a negative number must
    // not get through.
    if (tsl->value() <= 0) {
        prompt().information(QStringLiteral("数量不能为0或负数，重新输入！"), kTitleSystem, PromptIcon::Information);
        return;
    }
    // This tag, not the dialog's result code, is how runKitIssue learns of the confirmation.
    // Cancelling leaves the tag empty, as runKitIssue cleared it beforehand.
    ctx().gSubTag = QStringLiteral("ok");
    accept();
}

// --- TF_Spxs_Check -------------------------------------------------------------------------------

namespace {

// The initialisers go by position, so their order has to follow the members of AuditCheckKind. The
// last two link the dialog to its data: readSpxsCheck fills it from the sale's header,
// saveSpxsChecked audits with what was entered.
const AuditCheckKind &spxsCheck()
{
    static const AuditCheckKind k{QStringLiteral("TF_Spxs_Check"),
                                  QSize(540, 330),
                                  QStringLiteral("客户名称："),
                                  QStringLiteral("应收金额："),
                                  QStringLiteral("实收金额："),
                                  QStringLiteral("tssje"),
                                  10,
                                  QStringLiteral("xs"),
                                  QString(),
                                  false,
                                  true,
                                  readSpxsCheck,
                                  saveSpxsChecked};
    return k;
}

} // namespace

TF_Spxs_Check::TF_Spxs_Check(qint64 headerId, QWidget *parent) : AuditCheckDialog(spxsCheck(), headerId, parent) {}

// --- TF_Spxs -------------------------------------------------------------------------------------

TF_Spxs::TF_Spxs(QWidget *parent) : DocWindow(spxsWindow(), parent) {}

// The parameter is read at each showing, so a change takes effect the next time the window is
// shown. The box named dateCg must exist by now. The time is set after the base call because the
// base call sets the date.
void TF_Spxs::showEvent(QShowEvent *event)
{
    auto *date = findChild<DateEdit *>(QStringLiteral("dateCg"));
    const bool withTime = ctx().isOn(QStringLiteral("cs_cs014"));
    date->setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    date->setMinimumWidth(withTime ? 160 : 120);
    DocWindow::showEvent(event);
    // The activation set the date to today (or kept an earlier document's
    // date): today's shows the time of now.
    if (withTime && !event->spontaneous() && date->date() == QDate::currentDate())
        date->setTime(QTime::currentTime());
}

GoodsBrowser *TF_Spxs::createBrowser() { return new TF_Spxs_Add(this); }

LineDialog *TF_Spxs::createLineDialog() { return new TF_Spxs_Sele(this); }

// A line carrying the gift mark opens in the gift dialog, every other line in the normal one. The
// gift dialog is shared with giftBrowser(), and whichever needs it first creates it; the window is
// its parent and deletes it.
LineDialog *TF_Spxs::lineDialogForRow(const QVariantMap &line)
{
    if (line.value(QStringLiteral("t_zp")).toString() != kGiftMark)
        return lineDialog();
    if (!m_giftDialog)
        m_giftDialog = new TF_Spxs_Sele2(this);
    return m_giftDialog;
}

GoodsBrowser *TF_Spxs::giftBrowser()
{
    if (!m_giftBrowser) {
        m_giftBrowser = new TF_Spxs_Add2(this);
        // lineDialogForRow may already have made the dialog, for example when a gift line was
        // opened before the gift browser.
        if (!m_giftDialog)
            m_giftDialog = new TF_Spxs_Sele2(this);
        m_giftBrowser->setLineDialog(m_giftDialog);
        // A goods item saved in the editor goes to the gift line dialog.
        m_giftBrowser->setNewGoodsEditor([this] { return openNewGoodsEditor(this, kind().key); });
    }
    return m_giftBrowser;
}

TF_Spxs_Clsele *TF_Spxs::kitPicker()
{
    if (!m_kitPicker)
        m_kitPicker = new TF_Spxs_Clsele(this);
    return m_kitPicker;
}

void TF_Spxs::runAuditDialog(qint64 headerId)
{
    // Without a positive header id there is no document to audit.
    if (headerId <= 0)
        return;
    TF_Spxs_Check dialog(headerId, this);
    runAuditCheck(dialog);
}

// --- the desk's actions --------------------------------------------------------------------------

void runKitIssue(DocWindow &window, TF_Spxs_Clsele *picker, const QString &mode, KitIssue issue)
{
    LoginContext &c = ctx();
    // An "ok" left from an earlier run would make a cancelled picker look confirmed, so the tag is
    // emptied before the dialog opens.
    c.gSubTag.clear();
    c.gSeleMode = mode;
    masterdata::runDialog(picker);
    c.gSeleMode.clear();
    if (c.gSubTag != QLatin1String("ok")) {
        c.gSubTag.clear();
        return;
    }
    c.gSubTag.clear();
    // Asked before anything is written, since issueKit removes the entry's present lines. A
    // refusal here leaves the entry as it was.
    if (!window.mayReplaceLines())
        return;
    const QString kit = picker->kitCode();
    const double kits = picker->kits();
    // Asked whatever the negative-stock setting says: the materials are
    // tested against their stock over all warehouses.
    if (!kitShortMaterial(kit, kits).isEmpty()
        && !prompt().question(QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?"), kTitleQuestion,
                              PromptIcon::Information))
        return;
    // The issue function writes the lines and gives back the note text; refreshEntry comes last so
    // that the window rereads the lines just written.
    window.setNoteText(issue(window.entry(), window.documentDate(), kit, picker->kitName(), kits));
    window.refreshEntry();
}

void spxsRunKitIssue(DocWindow &desk)
{
    // The kit picker belongs to TF_Spxs, so for another kind of window the cast yields null and
    // nothing happens.
    if (auto *spxs = qobject_cast<TF_Spxs *>(&desk))
        runKitIssue(desk, spxs->kitPicker(), QStringLiteral("spxs"), issueKit);
}

void spxsRunGiftEntry(DocWindow &desk, bool pending)
{
    auto *spxs = qobject_cast<TF_Spxs *>(&desk);
    if (!spxs)
        return;
    // The entry tab's button passes false and the pending tab's button true. In the pending case
    // the search is run again after the browser.
    desk.showBrowser(spxs->giftBrowser(), pending);
    if (pending)
        desk.btnSearch2Click();
}

void spxsRunSuspend(DocWindow &desk)
{
    // suspendSale replaces what was suspended before, so suspending an empty entry would wipe the
    // stored sale and put nothing in its place.
    if (desk.lineCount() == 0)
        return;
    if (hasSuspendedSale()
        && !prompt().question(QStringLiteral("暂存本单数据会清除上一次暂存的单据信息，确定要暂存本单据数据吗？"),
                              kTitleQuestion, PromptIcon::Information))
        return;
    suspendSale(desk.entry());
    desk.refreshEntry();
}

void spxsRunRecall(DocWindow &desk)
{
    // With nothing suspended recallSale returns without claiming a number, and the refresh shows
    // the entry unchanged.
    recallSale(desk.entry(), desk.documentDate());
    desk.refreshEntry();
}

} // namespace jxc::trade

#include "accounts/jxcmx.h"

#include "accounts/goodsfilter.h"
#include "accounts/partnerpanel.h"
#include "accounts/statbase.h"
#include "core/base/context.h"
#include "core/db/engine.h"
#include "docframe/docprint.h"
#include "masterdata/mdcommon.h"
#include "stock/jxctjtb.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridmodel.h"
#include "ui/keywordedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::accounts {


TF_Jxcmx::TF_Jxcmx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Jxcmx"));
    setWindowTitle(QStringLiteral("进销存明细表"));

    btn_UnChk = makeAccountButton(this, QStringLiteral("btn_UnChk"), QStringLiteral("取消审核"));
    btn_Jgtb = makeAccountButton(this, QStringLiteral("btn_Jgtb"), QStringLiteral("价格核对"));
    btn_Export = makeAccountButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Prin = makeAccountButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    btn_Exit = makeAccountButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {btn_UnChk, btn_Jgtb, btn_Export, btn_Prin, btn_Exit})
        bar->addWidget(b);
    bar->addStretch();

    m_filter = new GoodsFilter(this, QStringLiteral("查询(F2)"));
    chkJq = new QCheckBox(QStringLiteral("精确查询"), this);
    chkJq->setObjectName(QStringLiteral("chkJq"));
    chkCbj = new QCheckBox(QStringLiteral("按成本价统计"), this);
    chkCbj->setObjectName(QStringLiteral("chkCbj"));
    QHBoxLayout *filters = m_filter->layout;
    filters->insertWidget(filters->count() - 1, chkJq);
    filters->addSpacing(6);
    filters->addWidget(chkCbj);
    filters->addStretch();

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    // The list's order ends with a key no two rows share: pages need no tie-break.
    cxGrid1View->setUniqueKey(JxcmxLogic::uniqueKey());
    // The order's last keys are the goods' and class's: pages are cut from the joined rows by a bounded sort.
    cxGrid1View->model()->setBoundedSort(true);
    cxGrid1View->view()->verticalHeader()->setDefaultSectionSize(24);
    addBandColumns(cxGrid1View,
                   {{"gl_djh", "单据号", 120, "商品信息"},     {"gl_kdrq", "开单日期", 90, "商品信息"},
                    {"ghs_name", "相关单位", 215, "商品信息"}, {"g_sn", "商品编号", 80, "商品信息"},
                    {"g_name", "商品名称", 110, "商品信息"},   {"gc_name", "商品类别", 64, "商品信息"},
                    {"dw_name", "单位", 40, "商品信息"},       {"gg_name", "规格型号", 60, "商品信息"},
                    {"color_name", "颜色", 50, "商品信息"},    {"dnote", "单据类型", 84, "商品信息"},
                    {"ck_name", "仓库名称", 70, "商品信息"},   {"gl_sqsl", "数量", 64, "上期"},
                    {"gl_sqje", "金额", 80, "上期"},           {"rksl", "数量", 64, "入库"},
                    {"rkdj", "单价", 68, "入库"},              {"rkje", "金额", 80, "入库"},
                    {"cksl", "数量", 64, "出库"},              {"ckdj", "单价", 68, "出库"},
                    {"ckje", "金额", 80, "出库"},              {"gl_kc", "数量", 64, "结存"},
                    {"gl_pjjj", "单价", 68, "结存"},           {"gl_kczje", "金额", 80, "结存"},
                    {"a_name", "操作员", 60, "其他信息"},      {"gl_checker", "审核人", 60, "其他信息"},
                    {"gl_chkrq", "审核日期", 90, "其他信息"},  {"t_ph", "备注", 100, "其他信息"}});
    for (const char *f : {"id", "gl_flag"})
        cxGrid1View->addColumn(QString::fromLatin1(f), QString::fromLatin1(f))->setVisible(false);
    cxGrid1View->column(QStringLiteral("color_name"))->setVisible(false);
    cxGrid1View->column(QStringLiteral("gl_djh"))->setFooterCount(QStringLiteral("记录数："));
    setRedFooterSums(cxGrid1View, {"rksl", "rkje", "cksl", "ckje"});
    cxGrid1View->setContextMenuHook([this](QMenu *menu, int) {
        if (cxGrid1View->isEmpty())
            return;
        menu->addAction(QStringLiteral("复制单据号(&Z)"), this, &TF_Jxcmx::btnCopyClick)
            ->setObjectName(QStringLiteral("btnCopy"));
    });

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(filters);
    v->addWidget(cxGrid1View, 1);
    resize(1340, 700);

    connect(m_filter, &GoodsFilter::searchRequested, this, &TF_Jxcmx::btnSearch1Click);
    connect(chkCbj, &QCheckBox::clicked, this, &TF_Jxcmx::btnSearch1Click);
    connect(btn_UnChk, &QPushButton::clicked, this, &TF_Jxcmx::btn_UnChkClick);
    connect(btn_Jgtb, &QPushButton::clicked, this, &TF_Jxcmx::btn_JgtbClick);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Jxcmx::btn_ExportClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Jxcmx::btn_PrinClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Jxcmx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void TF_Jxcmx::formActivate()
{
    LoginContext &x = ctx();
    m_filter->reset();
    chkJq->setChecked(false);
    // A goods handed over by the stock query is searched exactly, this
    // showing only; the caption names it.
    if (!x.gJxcmxGsn.isEmpty()) {
        const QString gSn = x.gJxcmxGsn;
        x.gJxcmxGsn.clear();
        m_filter->tkey->setText(gSn);
        chkJq->setChecked(true);
        setWindowTitle(QStringLiteral("商品库存明细表(") + JxcmxLogic::goodsName(gSn) + QStringLiteral(")"));
    } else {
        setWindowTitle(QStringLiteral("进销存明细表"));
    }
    chkCbj->setChecked(false);
    btnSearch1Click();
    applyFormats();
}

void TF_Jxcmx::applyFormats()
{
    const LoginContext &x = ctx();
    for (const char *f : {"rksl", "cksl", "gl_kc", "gl_sqsl"})
        setSlBandColumnFormat(cxGrid1View->column(QString::fromLatin1(f)));
    for (const char *f : {"rkdj", "rkje", "ckdj", "ckje", "gl_pjjj", "gl_kczje", "gl_sqje"})
        setJeBandColumnFormat(cxGrid1View->column(QString::fromLatin1(f)));
    // The amounts keep room for eight digits.
    for (const char *f : {"rkje", "ckje", "gl_kczje", "gl_sqje"})
        cxGrid1View->column(QString::fromLatin1(f))->setAmount(true);
    for (const char *f : {"rksl", "cksl"})
        setSlBandFooterFormat(cxGrid1View->column(QString::fromLatin1(f)));
    for (const char *f : {"rkje", "ckje"})
        setJeBandFooterFormat(cxGrid1View->column(QString::fromLatin1(f)));
    for (const char *f : {"gl_sqje", "rkdj", "rkje", "gl_pjjj", "gl_kczje"})
        cxGrid1View->column(QString::fromLatin1(f))->setVisible(x.gShowCostPrice);
    chkCbj->setVisible(x.gShowCostPrice);
    for (const char *f : {"ckdj", "ckje"})
        cxGrid1View->column(QString::fromLatin1(f))->setVisible(x.gShowSalePrice);
    btn_Prin->setEnabled(x.gShowCostPrice && x.gShowSalePrice);
    cxGrid1View->column(QStringLiteral("t_ph"))->setVisible(x.isNotOff(QStringLiteral("cs_possk")));
}

JxcmxCriteria TF_Jxcmx::criteria() const
{
    JxcmxCriteria c;
    static_cast<GoodsFilterCriteria &>(c) = m_filter->criteria();
    c.exact = chkJq->isChecked();
    c.byCost = chkCbj->isChecked();
    return c;
}

void TF_Jxcmx::btnSearch1Click()
{
    // The ledger's date range read once for the search's statements (the
    // page's, the keys', the kept figures'), not once each.
    const SearchLedgerDates dates;
    // Whatever the period, the first page is cut by a bounded sort and the
    // footers are tallied on its pass (SQLite), read beside it (a server's
    // short period) or read by their own aggregate: a month's rows read
    // whole (every column, sorted whole) cost more, on either engine.
    const JxcmxCriteria c = criteria();
    // A period read by a scan (most of the ledger) has its first page cut
    // from the rows' keys where that pays (db::pagesCutFromKeys), its 64
    // rows read whole after: the wide columns (the kinds' texts, prices,
    // goods and class) computed for those rows only. A short period's rows
    // are few: where the keys pay (a server), they are read once, unsorted,
    // and give the page's keys (a sort the page's limit bounds) and the
    // footers in one statement, instead of the page's sort and the footers'
    // aggregate each joining the period's rows. SQLite tallies the footers
    // on its page's pass instead.
    const bool byScan = periodReadsByScan(c.from, c.to);
    const bool keyed = db::pagesCutFromKeys(db::conn()) && byScan;
    if (db::pagesCutFromKeys(db::conn()) && !byScan)
        cxGrid1View->model()->setKeyedPages(JxcmxLogic::detailSortKeysSql(c).sql, QStringLiteral("id"),
                                            JxcmxLogic::detailSortKeysOrder(),
                                            {JxcmxLogic::detailFirstPageSql(c).sql, JxcmxLogic::sideFiguresSums()});
    else
        cxGrid1View->model()->setKeyedPages(keyed ? JxcmxLogic::detailKeysSql(c).sql : QString(), QStringLiteral("id"));
    // Such a period's page and footers are each a pass over most of the
    // ledger: on a server they may take more parallel workers.
    cxGrid1View->model()->setWholeTableReads(keyed);
    // A short period's statements are planned alike for any period: on a
    // server they are planned once.
    cxGrid1View->model()->setGenericPlans(!byScan);
    // The footers of a long period from the ledger's kept totals where they
    // give them (asked again at each load: a reload after a cancel reads
    // them anew); the page is then read alone.
    cxGrid1View->model()->setFiguresSource([c]() -> GridModel::KnownFigures {
        const std::optional<JxcmxFigures> f = JxcmxLogic::keptFigures(c);
        if (!f)
            return std::nullopt;
        return std::make_pair(f->count, QHash<QString, double>{{QStringLiteral("rksl"), f->rksl},
                                                               {QStringLiteral("rkje"), f->rkje},
                                                               {QStringLiteral("cksl"), f->cksl},
                                                               {QStringLiteral("ckje"), f->ckje}});
    });
    // SQLite's tallied footers: the side figures from each row's kind and
    // own figures, not from the select's four CASEs computed for every row.
    cxGrid1View->model()->setTallyRule(
        {JxcmxLogic::sideFiguresArguments(), JxcmxLogic::sideFiguresSums(), JxcmxLogic::sideFiguresRule(c.byCost)});
    showReportRows(cxGrid1View, JxcmxLogic::detailSql(c));
    if (!cxGrid1View->isEmpty() && cxGrid1View->currentRow() < 0)
        cxGrid1View->setCurrentRow(0);
    cxGrid1View->setFocus();
}

void TF_Jxcmx::btn_UnChkClick()
{
    if (cxGrid1View->isEmpty())
        return;
    const int row = qMax(0, cxGrid1View->currentRow());
    if (JxcmxLogic::cancelDocument(cxGrid1View->text(row, QStringLiteral("gl_djh")))) {
        cxGrid1View->reload();
        if (!cxGrid1View->isEmpty())
            cxGrid1View->setCurrentRow(qMin(row, cxGrid1View->rowCount() - 1));
    }
}

void TF_Jxcmx::btn_JgtbClick()
{
    if (cxGrid1View->isEmpty())
        return;
    if (!m_priceCheck)
        m_priceCheck = new stock::TF_Jxctj_Tb(this);
    masterdata::runDialog(m_priceCheck);
    // The synchronisation changed the rows shown: the last search again.
    if (m_priceCheck->ran())
        cxGrid1View->reload();
}

void TF_Jxcmx::btn_PrinClick()
{
    if (cxGrid1View->isEmpty() || !btn_Prin->isEnabled())
        return;
    docframe::runDocumentReport(JxcmxLogic::listReport(criteria()), report::PrintMode::Preview, this);
}

void TF_Jxcmx::btn_ExportClick() { exportGridWithDialog(cxGrid1View, this); }

void TF_Jxcmx::btnCopyClick()
{
    if (cxGrid1View->isEmpty())
        return;
    QApplication::clipboard()->setText(cxGrid1View->text(qMax(0, cxGrid1View->currentRow()), QStringLiteral("gl_djh")));
}

void TF_Jxcmx::keyPressEvent(QKeyEvent *event)
{
    if (!m_filter->handleKey(event, [this] { btnSearch1Click(); }))
        QDialog::keyPressEvent(event);
}

} // namespace jxc::accounts

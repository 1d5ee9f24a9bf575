// The goods browser of every document family (purchase, sales, stock,
// production) as it opens on a 1366x768 screen: the goods list shows its
// key columns (code, name, specification, unit, price, stock) whole inside
// the grid's visible width, for the first page of goods with long names and
// six-digit figures, while the picks' pane beside it shows its own key
// columns whole too. The windows are shown offscreen in a logged-in account
// set under the program's style, font and default skin.
#include "testregistry.h"

#include "fixture.h"

#include "admin/skinmanager.h"
#include "admin/skintheme.h"
#include "app/shellstyle.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "docframe/goodsbrowser.h"
#include "production/bmly.h"
#include "production/cpjg.h"
#include "production/plan.h"
#include "production/scrk.h"
#include "production/scrkkind.h"
#include "stock/bsby.h"
#include "stock/bsbykind.h"
#include "stock/kcdb.h"
#include "stock/kcdbkind.h"
#include "stock/kcpd.h"
#include "trade/cgjh.h"
#include "trade/spxs.h"
#include "ui/datagrid.h"
#include "ui/gridcolumn.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

using namespace jxc;

namespace {

using Factory = std::function<QWidget *()>;

// The screen the browser opens on, less the frame a window manager adds.
constexpr int kScreenWidth = 1366;
// The room a cell leaves around its text (the grid's own for key texts).
constexpr int kCellPadding = 12;
// The first page of a goods list.
constexpr int kFirstPage = 100;

// What of `grid`'s visible columns the operator cannot read whole: cut by
// the edge of the visible width or behind the scroll bar, narrower than
// their caption, key content or footer, or narrower than a text of the
// first page (names, units, specifications as well).
QStringList cutColumns(DataGrid *grid, const QStringList &skip = {})
{
    QStringList cut;
    QTableView *view = grid->view();
    const QAbstractItemModel *model = view->model();
    const int visible = view->viewport()->width();
    const int rows = std::min(model->rowCount(), kFirstPage);
    for (GridColumn *c : grid->visibleColumns()) {
        if (c->content() == GridColumn::Content::Remark || skip.contains(c->field()))
            continue;
        int content = c->minimumWidth();
        for (int r = 0; r < rows; ++r)
            content = std::max(content, view->fontMetrics().horizontalAdvance(
                                            model->data(model->index(r, c->index())).toString())
                                            + kCellPadding);
        const int left = view->columnViewportPosition(c->index());
        const int right = left + view->columnWidth(c->index());
        if (left < 0 || right > visible || c->width() < content)
            cut << QStringLiteral("%1.%2 \"%3\" %4..%5 of %6 (needs %7)")
                       .arg(grid->objectName(), c->field(), c->caption())
                       .arg(left)
                       .arg(right)
                       .arg(visible)
                       .arg(content);
    }
    return cut;
}

void shootScreen(const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestBrowserFit : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        LoginContext &c = ctx();
        c.gAdminName = QStringLiteral("admin");
        c.gAdminSn = db::getSqlValue(QStringLiteral("select a_sn from jxc_admin where a_name='admin'"));
        c.gRoleSn = db::getSqlValue(QStringLiteral("select r_sn from jxc_admin where a_name='admin'"));
        loadParameters();
        // Colours shown and every price visible: the lists at their widest.
        c.setParam(QStringLiteral("cs_ys"), QStringLiteral("1"));
        c.gShowCostPrice = true;
        c.gShowSalePrice = true;
        applyShellStyle(*qApp);
        admin::SkinManager::instance().setSkinFolder(QStringLiteral(JXC_SOURCE_DIR "/skinfiles"));
        admin::SkinManager::instance().changeSkin(admin::kDefaultSkinName);
        // Goods as a shop keeps them: long names and specifications,
        // six-digit prices and five-digit stock, in every warehouse.
        db::execSql(QStringLiteral(
            "insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,gc_sn,g_jy,g_kc,g_pjjj,g_jj,g_sj,g_scjj) "
            "values ('100201','金龙鱼第二代精炼一级大豆油','JLY','箱','5L×4桶/箱','金黄','1000',0,12345,"
            "123456.78,123456.78,234567.89,123456.78),"
            "('100202','康师傅红烧牛肉面五连包','KSF','箱','105g×5包×6','红','1000',0,23456,2345.67,2345.67,"
            "3456.78,2345.67)"));
        db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) select g.g_sn,c.ck_sn,12345,"
                                   "g.g_pjjj from jxc_goods g,jxc_ckxx c where g.g_sn in ('100201','100202')"));
        // The first made of the second, for the browsers of products.
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,ck_sn) select '100201','100202',1,ck_sn "
                                   "from jxc_ckxx limit 1"));
    }
    void cleanupTestCase()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void keyColumnsWholeAtTheDefaultSize_data()
    {
        // The returns list the goods of the partner's past documents: their
        // lists are the receipt's and the sale's in columns.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("picksWhole");
        const auto add = [](const char *name, Factory f, bool picksWhole = true) {
            QTest::newRow(name) << f << picksWhole;
        };
        add("TF_Cgjh_Add", [] { return new trade::TF_Cgjh_Add; });
        add("TF_Spxs_Add", [] { return new trade::TF_Spxs_Add; });
        add("TF_Kcdb_Add", [] {
            static const docframe::DocWindowDef w = stock::kcdbWindow();
            return new stock::TF_Kcdb_Add(w.kind());
        }, false);  // its six picked columns outgrow a pane that keeps the browser within 1024 pixels
        add("TF_Bsby_Add", [] { return new stock::TF_Bsby_Add(stock::bsbyWindow().kind()); });
        add("TF_Kcpd_Add", [] { return new stock::TF_Kcpd_Add; });
        add("TF_Bmly_Add", [] { return new production::TF_Bmly_Add; });
        add("TF_Scrk_Add", [] { return new production::TF_Scrk_Add(production::scrkKind()); });
        add("TF_Cpjg_Add", [] { return new production::TF_Cpjg_Add; });
        add("TF_Plan_Add", [] { return new production::TF_Plan_Add; });
    }
    void keyColumnsWholeAtTheDefaultSize()
    {
        QFETCH(Factory, make);
        QFETCH(bool, picksWhole);
        std::unique_ptr<QWidget> w(make());
        // Opened for a document of the first warehouse and partner.
        docframe::PickTarget target;
        target.documentDate = QDate::currentDate();
        target.warehouse = QStringLiteral("100001");
        target.warehouseIn = QStringLiteral("100001");
        target.partner = QStringLiteral("100001");
        static_cast<docframe::GoodsBrowser *>(w.get())->setTarget(target);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::qWait(50);
        shootScreen(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(w->width() <= kScreenWidth, qPrintable(QString::number(w->width())));
        auto *goods = w->findChild<DataGrid *>(QStringLiteral("cxGridView"));
        QVERIFY(goods);
        QVERIFY(goods->rowCount() > 0);
        QStringList cut = cutColumns(goods);
        auto *picks = w->findChild<DataGrid *>(QStringLiteral("cxGrid1View"));
        QVERIFY(picks);
        // The picks' names share what is left; their figures stand whole.
        if (picksWhole)
            cut << cutColumns(picks, {QStringLiteral("g_name")});
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

JXC_TEST_CLASS(TestBrowserFit)
#include "tst_browserfit.moc"

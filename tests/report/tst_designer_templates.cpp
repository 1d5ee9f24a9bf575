// The list and voucher templates shipped ahead of the windows that print
// them: this generator lays each one out from the table below (title, period
// or warehouse line, a table over the dataset named after the template, page
// numbers), and each prints its rows (or its voucher).
//
// To write the files of new entries of the table (files already there are
// left alone):
//   JXC_WRITE_TEMPLATES=1 test_report TestListTemplates
// The window that lands later binds its list under the template's name and
// sets the variables named here; until its columns are chosen the table
// shows every field of the list. A window may replace its file with its own
// layout, as long as that still reads the template's dataset.
#include "testregistry.h"

#include "reporttestutil.h"

#include "report/reportengine.h"
#include "report/reportmodel.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace jxc::report;
using namespace reporttest;

namespace {

// A list print: `period` adds "统计期间：[date1] 至 [date2]", `warehouse`
// "当前仓库：[ckName]"; a `titleVariable` carries the heading (its default is
// the title).
struct ListDef {
    // One string serves as file name stem, report name, dataset name and test row tag, so renaming
    // an entry also changes which file checkShipped looks for. It is converted with fromLatin1, so
    // it has to stay ASCII.
    const char *name;
    // Converted with fromUtf8. It becomes the report's description and, without a titleVariable,
    // the printed heading itself.
    const char *title;
    bool period;
    const char *titleVariable;
    // The warehouse line uses the same strip at y = 11 as the period line, and no entry of the
    // table sets both.
    bool warehouse;
};

constexpr bool P = true;   // with a period
constexpr bool N = false;  // without

// Each entry needs a shipped file and becomes a data row of listsPrintTheirRows. Names have to be
// unique, because listDef stops at the first match and would test that entry twice.
const ListDef kLists[] = {
    {"cgjhdsh", "待审核采购单", N, nullptr, false},
    {"cgjhdjb", "采购入库单据表", P, "bTitle", false},
    {"cgjhhzb", "采购入库汇总表", P, nullptr, false},
    {"cgjhmxb", "采购入库明细表", P, nullptr, false},
    {"cgthdsh", "采购退货待审核", N, nullptr, false},
    {"cgthdjb", "采购退货单据表", P, nullptr, false},
    {"cgthhzb", "采购退货汇总表", P, nullptr, false},
    {"cgthmxb", "采购退货明细表", P, nullptr, false},
    {"scrkdsh", "生产入库待审核", N, nullptr, false},
    {"scrkdjb", "生产入库单据表", P, nullptr, false},
    {"scrkhzb", "生产入库汇总表", P, nullptr, false},
    {"scrkmxb", "生产入库明细表", P, nullptr, false},
    {"sctkdsh", "生产退库待审核", N, nullptr, false},
    {"sctkdjb", "生产退库单据表", P, nullptr, false},
    {"sctkhzb", "生产退库汇总表", P, nullptr, false},
    {"sctkmxb", "生产退库明细表", P, nullptr, false},
    {"rktjb", "入库统计表", P, nullptr, false},
    {"thtjb", "退货统计表", P, nullptr, false},
    {"yskdj", "应收款登记表", P, nullptr, false},
    {"ysksk", "收款登记表", P, nullptr, false},
    {"yskglhzb", "应收款汇总表", P, nullptr, false},
    {"yfkdj", "应付款登记表", P, nullptr, false},
    {"yfkfk", "付款登记表", P, nullptr, false},
    {"yfkglhzb", "应付款汇总表", P, nullptr, false},
    {"yskmxb", "应收款明细表", P, nullptr, false},
    {"yfkmxb", "应付款明细表", P, nullptr, false},
    {"jxcmxb", "进销存明细表", P, nullptr, false},
    {"jxchzb", "进销存汇总表", P, nullptr, false},
    {"fhcbdjb", "发货成本单据表", P, "title", false},
    {"fhcbhzb", "发货成本汇总表", P, nullptr, false},
    {"xsmldjb", "销售毛利单据表", P, nullptr, false},
    {"xsmlhzb", "销售毛利汇总表", P, nullptr, false},
    {"shdzd", "收货对账单", P, nullptr, false},
    {"fhdzd", "发货对账单", P, "title", false},
    {"ywyxsdjb", "业务员销售明细单据表", P, "title", false},
    {"ywyxshzb", "业务员销售汇总表", P, "title", false},
    {"ywyxsmxb", "业务员销售明细表", P, "title", false},
    {"ywyxstc", "业务员提成", P, nullptr, false},
    {"kcpddsh", "库存盘点待审核", N, nullptr, false},
    {"kcpddjb", "库存盘点单据表", P, nullptr, false},
    {"kcpdmxb", "库存盘点明细表", P, nullptr, false},
    {"sjtxkc", "库存报警表", N, nullptr, true},
    {"kccx", "库存查询表", N, nullptr, true},
    {"kcdbdsh", "库存调拨待审核", N, nullptr, false},
    {"kcdbdjb", "库存调拨单据表", P, nullptr, false},
    {"kcdbhzb", "库存调拨汇总表", P, nullptr, false},
    {"kcdbmxb", "库存调拨明细表", P, nullptr, false},
    {"spxsdsh", "待审核销售单", N, nullptr, false},
    {"spxsdjb", "商品销售单据表", P, "bTitle", false},
    {"spxshzb", "商品销售汇总表", P, nullptr, false},
    {"spxsmxb", "商品销售明细表", P, nullptr, false},
    {"xsthdsh", "顾客退货待审核", N, nullptr, false},
    {"xsthdjb", "顾客退货单据表", P, nullptr, false},
    {"xsthhzb", "顾客退货汇总表", P, nullptr, false},
    {"xsthmxb", "顾客退货明细表", P, nullptr, false},
    {"bmlydsh", "部门领用待审核", N, nullptr, false},
    {"bmlydjb", "部门领用单据表", P, nullptr, false},
    {"bmlyhzb", "部门领用汇总表", P, nullptr, false},
    {"bmlymxb", "部门领用明细表", P, nullptr, false},
    {"bmthdsh", "部门退回待审核", N, nullptr, false},
    {"bmthdjb", "部门退回单据表", P, nullptr, false},
    {"bmthhzb", "部门退回汇总表", P, nullptr, false},
    {"bmthmxb", "部门退回明细表", P, nullptr, false},
    {"cktjb", "出库统计表", P, nullptr, false},
    {"tktjb", "退库统计表", P, nullptr, false},
    {"bmlyzhb", "部门领用综合表", P, nullptr, false},
    {"cpjgdjb", "产品查询单据表", P, nullptr, false},
    {"cpjghzb", "产品查询汇总表", P, nullptr, false},
    {"cpjgpldjb", "配料信息明细表", P, nullptr, false},
    {"cpjgscb", "部门加工生产表", P, nullptr, false},
    {"cpjgplhzb", "配料信息汇总表", P, nullptr, false},
    {"cpjgdsh", "待审核产品加工", N, nullptr, false},
    {"cpjgcpb", "部门加工产品表", P, nullptr, false},
    {"cpjggzmxb", "计件工资明细表", P, nullptr, false},
    {"cpjggzhzb", "计件工资汇总表", P, nullptr, false},
    {"plandsh", "待审核计划单", N, nullptr, false},
    {"plandjb", "生产计划单据表", P, nullptr, false},
    {"cpjgclb", "部门加工材料表", P, nullptr, false},
    {"planhzb", "生产计划汇总表", P, nullptr, false},
    {"planplhzb", "生产计划配料汇总表", P, nullptr, false},
    {"planpldjb", "生产计划配料明细表", P, nullptr, false},
};

// A voucher of the partner registrations: one row of the dataset ysyfkd,
// with the company (comName), the partner's balance (ysyfje) and the amount
// in capitals (yf).
struct VoucherDef {
    // Names the report and its file only. Unlike a list, a voucher does not read a dataset of its
    // own name but the common kVoucherDataset.
    const char *name;
    const char *title;
    const char *partnerLabel;  // "客户名称" / "供货商名称"
    const char *partnerField;  // kh_name / ghs_name
    const char *amountLabel;
    // k_sfje for the two vouchers that have a method label, k_yfje for the two that have none. It
    // is printed in the currency format.
    const char *amountField;   // k_yfje / k_sfje
    const char *methodLabel;   // collections and payments: "收款方式" / "付款方式"; else nullptr
    // Carries its own colon, while the other labels get theirs appended in makeVoucher.
    const char *signLabel;
};

const VoucherDef kVouchers[] = {
    {"ysyfskd", "客户收款单", "客户名称", "kh_name", "收款金额", "k_sfje", "收款方式", "客户签字："},
    {"ysyfysk", "客户欠款单", "客户名称", "kh_name", "应收金额", "k_yfje", nullptr, "客户签字："},
    {"ysyffkd", "供货商付款单", "供货商名称", "ghs_name", "付款金额", "k_sfje", "付款方式", "供货商签字："},
    {"ysyfyfk", "供货商欠款单", "供货商名称", "ghs_name", "应付金额", "k_yfje", nullptr, "供货商签字："},
};

// The `field` lambda in makeVoucher spells this name out in its literal, so the two have to change
// together.
const QString kVoucherDataset = QStringLiteral("ysyfkd");

// Sets size and weight only; everything else keeps the defaults of ReportFont.
ReportFont font(double size, bool bold = false)
{
    ReportFont f;
    f.size = size;
    f.bold = bold;
    return f;
}

// Adds a text to the band and returns it, so that a caller can go on to set a frame or a number
// format, as `cell` does in makeVoucher.
TextObject *text(ReportBand &band, const QRectF &g, const QString &content, double size,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false)
{
    TextObject *t = band.addText(g, content, align);
    t->font = font(size, bold);
    return t;
}

void addPageFooter(ReportPage &page)
{
    // The width is taken at the time of the call, so the page's orientation has to be set before
    // this runs.
    const double w = page.printableRect().width();
    ReportBand &footer = page.addBand(BandType::PageFooter, 7);
    text(footer, QRectF(0, 1, w / 2, 5), QStringLiteral("打印日期：[Date]"), 8);
    text(footer, QRectF(w / 2, 1, w / 2, 5), QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"), 8,
         Qt::AlignRight | Qt::AlignVCenter);
}

// Builds the layout without any data. checkShipped compares its XML byte for byte with the shipped
// file, so any change here, even of a size, makes the untouched files count as replaced layouts.
Report makeList(const ListDef &d)
{
    Report r;
    r.name = QString::fromLatin1(d.name);
    r.description = QString::fromUtf8(d.title);
    r.page.orientation = Orientation::Landscape;
    // Read after the orientation is set, since the heading, the table and the footer all take
    // their width from the landscape page.
    const double w = r.page.printableRect().width();
    const bool subLine = d.period || d.warehouse;
    const double tableTop = subLine ? 18 : 12;

    ReportBand &title = r.page.addBand(BandType::ReportTitle, tableTop + 13);
    QString heading = r.description;
    // With "bTitle" the heading text becomes [bTitle], and the title stays as the variable's
    // default, so the list still prints a heading when no window sets one.
    if (d.titleVariable) {
        r.setVariable(QString::fromLatin1(d.titleVariable), r.description);
        heading = QStringLiteral("[%1]").arg(QString::fromLatin1(d.titleVariable));
    }
    text(title, QRectF(0, 0, w, 10), heading, 15, Qt::AlignCenter, true);
    if (d.period) {
        // Declared with empty values, so the layout already carries both names before a window
        // fills them in.
        r.setVariable(QStringLiteral("date1"), QString());
        r.setVariable(QStringLiteral("date2"), QString());
        text(title, QRectF(0, 11, w, 6), QStringLiteral("统计期间：[date1] 至 [date2]"), 9.5, Qt::AlignCenter);
    }
    if (d.warehouse) {
        r.setVariable(QStringLiteral("ckName"), QString());
        text(title, QRectF(0, 11, w, 6), QStringLiteral("当前仓库：[ckName]"), 9.5);
    }
    auto table = std::make_unique<TableObject>();
    // The 13 is only the height in the layout: with more rows the table runs on over further
    // pages, as longListsRunOn checks.
    table->geometry = QRectF(0, tableTop, w, 13);
    // This is the key a window has to pass to setDataset for its rows to appear.
    table->dataset = r.name;
    table->font = font(9);
    table->wordWrap = true;
    // The table has to be fully set up by now, because the move leaves `table` null.
    title.add(std::move(table));
    addPageFooter(r.page);
    return r;
}

// Lays the whole voucher out in one title band on A5 landscape. It does not call addPageFooter, so
// there are no page numbers and the print date is a text of the band itself.
Report makeVoucher(const VoucherDef &d)
{
    Report r;
    r.name = QString::fromLatin1(d.name);
    r.description = QString::fromUtf8(d.title);
    r.page.setPaper(QStringLiteral("A5"));
    r.page.orientation = Orientation::Landscape;
    // These three come from variables the window sets, not from the row of the dataset, so their
    // texts use [comName] and the like instead of `field`.
    for (const char *v : {"comName", "ysyfje", "yf"})
        r.setVariable(QString::fromLatin1(v), QString());
    // Paper and orientation both have to be set before this, since every rectangle below is
    // derived from the width.
    const double w = r.page.printableRect().width();
    const double half = w / 2;
    // field("k_rq") gives [ysyfkd."k_rq"]. The part up to the opening quote is what checkShipped
    // searches for in the texts of a replaced layout.
    auto field = [](const char *f) { return QStringLiteral("[ysyfkd.\"%1\"]").arg(QString::fromLatin1(f)); };
    // A framed text at size 10. The currency format applies to the inserted value and not to the
    // label before it: 1200.0 after its label prints as ￥1,200.00.
    auto cell = [](ReportBand &b, const QRectF &g, const QString &content, bool currency = false) {
        TextObject *t = text(b, g, content, 10);
        t->frame.setAll(true);
        if (currency) {
            t->format.kind = DisplayFormat::Kind::Currency;
            t->format.thousands = true;
        }
        return t;
    };

    // The height matches the steps of y below: six rows of 8 run from 21 to 69, a gap of 4 puts
    // the signatures at 73, and the print date takes 81 to 86. Another row needs a taller band.
    ReportBand &band = r.page.addBand(BandType::ReportTitle, 86);
    text(band, QRectF(0, 0, w, 9), QStringLiteral("[comName]"), 16, Qt::AlignCenter, true);
    text(band, QRectF(0, 9, w, 9), r.description, 15, Qt::AlignCenter, true);
    auto *rule = band.add(std::make_unique<LineObject>());
    rule->geometry = QRectF(half - 25, 17.5, 50, 0);
    rule->lineWidth = 0.4;

    double y = 21;
    const double h = 8;
    cell(band, QRectF(0, y, half, h), QStringLiteral("单据编号：") + field("gl_djh"));
    cell(band, QRectF(half, y, half, h), QStringLiteral("日　　期：") + field("k_rq"));
    y += h;
    cell(band, QRectF(0, y, w, h), QString::fromUtf8(d.partnerLabel) + QStringLiteral("：") + field(d.partnerField));
    y += h;
    cell(band, QRectF(0, y, half, h), QString::fromUtf8(d.amountLabel) + QStringLiteral("：") + field(d.amountField),
         true);
    // The balance is a variable, yet it gets the same currency format as the amount: the text
    // 350.5 prints as ￥350.50.
    cell(band, QRectF(half, y, half, h), QStringLiteral("欠款余额：[ysyfje]"), true);
    y += h;
    cell(band, QRectF(0, y, w, h), QStringLiteral("金额大写：[yf]"));
    y += h;
    // Collections and payments show how the money was paid (k_fkfs). The other two vouchers have
    // no method, so the same cell shows the text of k_djtxt instead.
    if (d.methodLabel)
        cell(band, QRectF(0, y, half, h), QString::fromUtf8(d.methodLabel) + QStringLiteral("：") + field("k_fkfs"));
    else
        cell(band, QRectF(0, y, half, h), QStringLiteral("摘　　要：") + field("k_djtxt"));
    cell(band, QRectF(half, y, half, h), QStringLiteral("审 核 人：") + field("k_checker"));
    y += h;
    cell(band, QRectF(0, y, w, h), QStringLiteral("备　　注：") + field("k_note"));
    // The extra 4 separates the signatures from the framed rows.
    y += h + 4;
    const double third = w / 3;
    text(band, QRectF(0, y, third, 7), QStringLiteral("经办人：") + field("u_name"), 10);
    text(band, QRectF(third, y, third, 7), QStringLiteral("操作员：") + field("a_name"), 10);
    // Only the label is printed, with the rest of the third left blank for the signature.
    text(band, QRectF(2 * third, y, third, 7), QString::fromUtf8(d.signLabel), 10);
    y += 8;
    text(band, QRectF(0, y, w, 5), QStringLiteral("打印日期：[Date]"), 8, Qt::AlignRight | Qt::AlignVCenter);
    return r;
}

// Only the presence of the variable counts, so setting it to 0 or to an empty value turns writing
// on as well.
bool writeRequested() { return qEnvironmentVariableIsSet("JXC_WRITE_TEMPLATES"); }

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, so it differs from the generated XML and
    // checkShipped goes on to load it, where the failure is reported.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestListTemplates : public QObject {
    Q_OBJECT

    // The shipped file: still the generator's, or replaced by the layout of
    // the window that prints it, which must still read `dataset`.
    static void checkShipped(const Report &generated, const QString &dataset)
    {
        // A failed check returns from this helper only, so the loops in everyTemplateShips go on
        // and one run reports every entry that fails.
        const QString path = shippedTemplateFolder() + QLatin1Char('/') + generated.name + QStringLiteral(".fr3");
        // A file that exists is never overwritten. After a change to the generator, a file has to
        // be deleted before this writes it anew.
        if (writeRequested() && !QFile::exists(path)) {
            Report out = generated;
            QVERIFY2(out.save(path), qPrintable(out.errorString()));
        }
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // An identical file needs no further check. Anything else is taken for a window's own
        // layout and has to load without errors, keep the name and read the dataset.
        if (readFile(path) == generated.toXml())
            return;
        Report shipped;
        QVERIFY2(shipped.load(path) && shipped.errorString().isEmpty(), qPrintable(path + shipped.errorString()));
        QCOMPARE(shipped.name, generated.name);
        // One hit is enough, and it may come from a band bound to the dataset, a table over it or
        // a text that names one of its fields.
        bool reads = false;
        // For the vouchers this is ysyfkd." and the dot and quote keep a longer dataset name that
        // merely begins the same way from matching.
        const QString ref = dataset + QStringLiteral(".\"");
        for (const ReportBand &b : shipped.page.bands) {
            reads = reads || b.dataset.compare(dataset, Qt::CaseInsensitive) == 0;
            for (const auto &o : b.objects) {
                // The kind decides which cast is valid; objects of other kinds, such as lines, are
                // passed over.
                if (o->kind() == ObjectKind::Table)
                    reads = reads || static_cast<const TableObject &>(*o).dataset.compare(dataset, Qt::CaseInsensitive) == 0;
                else if (o->kind() == ObjectKind::Text)
                    reads = reads || static_cast<const TextObject &>(*o).text.contains(ref, Qt::CaseInsensitive);
            }
        }
        QVERIFY2(reads, qPrintable(path + QStringLiteral(" does not read the dataset ") + dataset));
    }

    static const ListDef *listDef(const QString &name)
    {
        // The result points into kLists and stays valid for the whole run. An unknown name gives
        // nullptr.
        for (const ListDef &d : kLists)
            if (name == QLatin1String(d.name))
                return &d;
        return nullptr;
    }

    // The generated layout, as a window loads it from its file.
    static Report reloaded(const Report &generated)
    {
        // Going through the XML means the print tests also fail when saving or loading loses part
        // of the layout. A load error stays in the report's errorString, for the caller to check.
        Report r;
        r.loadFromXml(generated.toXml());
        return r;
    }

private Q_SLOTS:
    // Every template of the table ships: as the generator makes it, or as
    // the window that prints it has laid it out since.
    void everyTemplateShips()
    {
        // A list is checked against a dataset of its own name, the vouchers below against the one
        // they share.
        for (const ListDef &d : kLists)
            checkShipped(makeList(d), QString::fromLatin1(d.name));
        for (const VoucherDef &d : kVouchers)
            checkShipped(makeVoucher(d), kVoucherDataset);
    }

    // A list prints its title (or the window's title variable), its period or
    // warehouse, every row of the dataset named after it, and its pages.
    void listsPrintTheirRows_data()
    {
        QTest::addColumn<QString>("name");
        for (const ListDef &d : kLists)
            QTest::newRow(d.name) << QString::fromLatin1(d.name);
    }
    void listsPrintTheirRows()
    {
        QFETCH(QString, name);
        const ListDef *def = listDef(name);
        QVERIFY(def);
        // This prints the generator's layout, not the shipped file, so a layout replaced by a
        // window is covered by checkShipped alone.
        Report r = reloaded(makeList(*def));
        QVERIFY(r.errorString().isEmpty());
        QCOMPARE(r.page.orientation, Orientation::Landscape);
        // The table has no columns chosen, so all three fields are expected to show, with the
        // field name as the column title; that is why gl_djh is among the texts looked for below.
        r.setDataset(name, ReportDataset({QStringLiteral("gl_djh"), QStringLiteral("g_name"), QStringLiteral("zje")},
                                         {{QStringLiteral("CJ24010500001"), QStringLiteral("金龙鱼食用油"), 455.5},
                                          {QStringLiteral("CJ24010500002"), QStringLiteral("康师傅方便面"), 779}}));
        QString heading = QString::fromUtf8(def->title);
        if (def->titleVariable) {
            // The value differs from the default title, so the check fails if the heading prints
            // the default or a fixed text instead of the variable.
            heading = QStringLiteral("星光食品有限公司") + heading;
            r.setVariable(QString::fromLatin1(def->titleVariable), heading);
        }
        if (def->period) {
            r.setVariable(QStringLiteral("date1"), QStringLiteral("2024-01-01"));
            r.setVariable(QStringLiteral("date2"), QStringLiteral("2024-01-31"));
        }
        if (def->warehouse)
            r.setVariable(QStringLiteral("ckName"), QStringLiteral("门市仓"));

        // Dataset and variables have to be set before this, since the pages are built from what
        // the report holds now.
        const PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(QLatin1Char('\n'))));
        QCOMPARE(p.pageCount(), 1);
        const QStringList texts = p.pageTexts(0);
        QVERIFY2(texts.contains(heading), qPrintable(texts.join(QLatin1Char('|'))));
        // Compared with the flag instead of just verified, so a period line on a list that should
        // have none fails too. The warehouse line is checked the same way.
        QCOMPARE(texts.contains(QStringLiteral("统计期间：2024-01-01 至 2024-01-31")), def->period);
        QCOMPARE(texts.contains(QStringLiteral("当前仓库：门市仓")), def->warehouse);
        // No number format is set on the table, so 455.5 and 779 are expected as they are, without
        // currency sign or padded decimals.
        for (const char *v : {"gl_djh", "CJ24010500001", "康师傅方便面", "455.5", "779"})
            QVERIFY2(texts.contains(QString::fromUtf8(v)), v);
        QVERIFY(texts.contains(QStringLiteral("第 1 页 / 共 1 页")));
    }

    // A long list runs onto further pages, each with the table's title row
    // and its number.
    void longListsRunOn()
    {
        // The entry cgjhmxb has to stay in kLists, because the result of listDef is dereferenced
        // without a check.
        Report r = reloaded(makeList(*listDef(QStringLiteral("cgjhmxb"))));
        r.setDataset(QStringLiteral("cgjhmxb"), numberedLines(60));
        const PreparedReport p = r.prepare();
        // Only a lower bound, so the test does not depend on how many rows fit on a page.
        QVERIFY(p.pageCount() >= 2);
        for (int i = 0; i < p.pageCount(); ++i) {
            const QStringList texts = p.pageTexts(i);
            // The list is searched for a text equal to "name", not one containing it, so this
            // matches the column title alone.
            QVERIFY(texts.contains(QStringLiteral("name")));
            // Pages are indexed from 0 but numbered from 1: with two pages, index 1 has to show
            // page 2 of 2.
            QVERIFY(texts.contains(QStringLiteral("第 %1 页 / 共 %2 页").arg(i + 1).arg(p.pageCount())));
        }
        // Rows count from 0, so 59 is the last of the 60; finding it on the last page shows that
        // the list was printed to its end.
        QVERIFY(p.pageTexts(p.pageCount() - 1).contains(numberedLines(60).value(59, QStringLiteral("name")).toString()));
    }

    // A voucher shows its row, the amounts as money and the capitals.
    void vouchersPrintTheirRow_data()
    {
        // Each row lists what is particular to its voucher; the texts common to all four are
        // appended in the test itself.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("collection") << "ysyfskd"
                                    << QStringList{"客户收款单", "客户名称：城南超市", "收款金额：￥1,200.00",
                                                   "收款方式：现金", "欠款余额：￥350.50", "金额大写：壹仟贰佰元整"};
        QTest::newRow("receivable") << "ysyfysk"
                                    << QStringList{"客户欠款单", "客户名称：城南超市", "应收金额：￥800.00",
                                                   "摘　　要：增加应收款", "欠款余额：￥350.50"};
        QTest::newRow("payment") << "ysyffkd"
                                 << QStringList{"供货商付款单", "供货商名称：星光食品有限公司", "付款金额：￥1,200.00",
                                                "付款方式：现金", "供货商签字："};
        QTest::newRow("payable") << "ysyfyfk"
                                 << QStringList{"供货商欠款单", "供货商名称：星光食品有限公司", "应付金额：￥800.00"};
    }
    void vouchersPrintTheirRow()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        const VoucherDef *def = nullptr;
        for (const VoucherDef &d : kVouchers)
            if (name == QLatin1String(d.name))
                def = &d;
        // Stops here for a name that is not in kVouchers, before `def` is dereferenced.
        QVERIFY(def);
        Report r = reloaded(makeVoucher(*def));
        // One row serves all four vouchers. Both partner names and both amounts are filled with
        // different values, so a voucher that reads the wrong field prints a text that is not
        // expected: 800.00 instead of 1,200.00, for example.
        QVariantMap row{{QStringLiteral("gl_djh"), QStringLiteral("SK24010500001")},
                        {QStringLiteral("k_rq"), QStringLiteral("2024-01-05")},
                        {QStringLiteral("kh_name"), QStringLiteral("城南超市")},
                        {QStringLiteral("ghs_name"), QStringLiteral("星光食品有限公司")},
                        {QStringLiteral("k_sfje"), 1200.0},
                        {QStringLiteral("k_yfje"), 800.0},
                        {QStringLiteral("k_fkfs"), QStringLiteral("现金")},
                        {QStringLiteral("k_djtxt"), QStringLiteral("增加应收款")},
                        {QStringLiteral("k_checker"), QStringLiteral("李会计")},
                        {QStringLiteral("k_note"), QStringLiteral("一月货款")},
                        {QStringLiteral("u_name"), QStringLiteral("张三")},
                        {QStringLiteral("a_name"), QStringLiteral("admin")}};
        r.setDataset(kVoucherDataset, ReportDataset::fromRows({row}));
        r.setVariable(QStringLiteral("comName"), QStringLiteral("华东商贸有限公司"));
        // Passed as text, and still expected as ￥350.50 through the currency format of its cell.
        r.setVariable(QStringLiteral("ysyfje"), QStringLiteral("350.5"));
        // The capitals are printed as given; the layout does not derive them from the amount, so
        // whoever sets the variables has to supply a matching text.
        r.setVariable(QStringLiteral("yf"), QStringLiteral("壹仟贰佰元整"));
        const PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(QLatin1Char('\n'))));
        QCOMPARE(p.pageCount(), 1);
        const QStringList texts = p.pageTexts(0);
        // `expected` is a local copy fetched for this data row, so what is appended here does not
        // carry over to the next one.
        expected << QStringLiteral("华东商贸有限公司") << QStringLiteral("单据编号：SK24010500001")
                 << QStringLiteral("备　　注：一月货款") << QStringLiteral("经办人：张三");
        // Each entry has to equal a whole printed text, label and value together, because
        // makeVoucher puts both into one text object.
        for (const QString &e : expected)
            QVERIFY2(texts.contains(e), qPrintable(e + QStringLiteral(" not in ") + texts.join(QLatin1Char('|'))));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below it.
JXC_TEST_CLASS(TestListTemplates)
#include "tst_designer_templates.moc"

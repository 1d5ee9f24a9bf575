/*
 * Reads the company block and the parameter row into an XtcsValues and writes them back, driven by
 * one static table of controls. Load and save walk the same table, and a row's kind decides how
 * the stored text becomes a value and how that value is limited before it is stored. Save checks
 * the input first, works out all bindings next and opens its transaction last, so a refused save
 * leaves the database as it was. Restoring takes two calls with the window's refresh between them:
 * restoreDefaults changes the table, announceRestored reloads the parameters and reports.
 */
#include "admin/xtcslogic.h"

#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/base/request.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"
#include "core/sets/schema.h"

#include <QSqlRecord>
#include <cmath>

namespace jxc::admin {

namespace {

// Group captions shared by the rows of the control table; the payment group's caption, kWxzfGroup,
// is in the header.
const QString kPrices = QStringLiteral("价格设置");
const QString kStock = QStringLiteral("库存与退货");
const QString kDocuments = QStringLiteral("单据设置");
const QString kPrinting = QStringLiteral("打印设置");
const QString kGoods = QStringLiteral("商品信息");
const QString kNumbers = QStringLiteral("数字与显示");
const QString kStart = QStringLiteral("启动设置");

// These limits count QString characters, not bytes, so 32 Chinese characters fit into the company
// name. kMerchantLength is the limit of a Text control that names none of its own.
constexpr int kNameLength = 32;
constexpr int kShortNameLength = 16;
constexpr int kAddressLength = 100;
constexpr int kMerchantLength = 50;

// Makes one table row. Captions and suffixes are read as UTF-8 because they hold Chinese text,
// while column names are plain ASCII. A Text row starts with the 50-character limit, as for
// cs_mchid and cs_key; the other kinds keep maxLength 0.
ParamControl control(const char *column, ParamKind kind, const char *caption, const QString &group,
                     QStringList items = {}, const char *suffix = "")
{
    ParamControl c;
    c.column = QString::fromLatin1(column);
    c.kind = kind;
    c.caption = QString::fromUtf8(caption);
    c.group = group;
    c.items = std::move(items);
    c.suffix = QString::fromUtf8(suffix);
    if (kind == ParamKind::Text)
        c.maxLength = kMerchantLength;
    return c;
}

// A Text row with its own limit, which replaces the 50 that control() has just set: 128 for
// cs_wxhost, 255 for cs_wxca. The hint travels as the row's suffix.
ParamControl text(const char *column, const char *caption, const QString &group, int maxLength, const char *hint)
{
    ParamControl c = control(column, ParamKind::Text, caption, group, {}, hint);
    c.maxLength = maxLength;
    return c;
}

// The position in the list is what gets stored, so for cs_cgdj a stored 1 means "最近进价". Add new
// items at the end: inserting or reordering changes the meaning of rows already saved.
QStringList items(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

// Cuts last, so the limit holds for the text as it is stored, whatever makeSqlSafeValue did to its
// length. Trimming first keeps outer spaces from using up the limit. A length of 0 means no cut.
QString companyText(const QString &text, int length)
{
    const QString safe = makeSqlSafeValue(text.trimmed());
    return length > 0 ? safe.left(length) : safe;
}

} // namespace

// Builds the table on the first call and keeps it for the rest of the run, so references and
// pointers into it stay valid.
const QList<ParamControl> &xtcsControls()
{
    using K = ParamKind;
    // Each column name goes straight into save's insert statement, so a new row needs a column of
    // that name in jxc_xtcs. The row order doesn't affect what is loaded or saved, as both go by
    // column name. The empty caption of cs_jews is deliberate: the check box before it and its own
    // suffix read as one sentence around the number.
    static const QList<ParamControl> controls = {
        control("cs_cgdj", K::List, "采购进货、采购退货的单价显示为：", kPrices, items({"平均进价", "最近进价", "预设进价"})),
        control("cs_xsdj", K::List, "销售时默认销售价格显示为：", kPrices, items({"预设售价", "该客户上次售价"})),
        control("cs_dbdj", K::List, "库存调拨单价使用", kPrices, items({"成本均价", "预设售价", "预设进价"})),
        control("cs_xgdj", K::Check, "销售时允许修改销售单价", kPrices),
        control("cs_cs002", K::Check, "销售时允许修改销售成本价", kPrices),
        control("cs_cs009", K::Check, "使用固定成本价--成本均价", kPrices),
        control("cs_cs013", K::Check, "启用商品等级批发价(1--5级)", kPrices),
        control("cs_jhzk", K::Check, "启用商品折扣功能", kPrices),
        control("cs_zdzk", K::Discount, "最低销售折扣：", kPrices, {}, "1为不打折,0.8为打8折"),

        control("cs_kc", K::Check, "库存为零时允许采购退货、销售", kStock),
        control("cs_ct", K::Check, "采购退货时只能退该供货商供应的商品", kStock),
        control("cs_xt", K::Check, "销售退货时只能退向该客户销售过的商品", kStock),
        control("cs_cgyh", K::Check, "操作员与仓库绑定", kStock),

        control("cs_wxzf", K::Check, "启用微信支付宝支付功能", kWxzfGroup),
        control("cs_mchid", K::Text, "商户ID：", kWxzfGroup),
        control("cs_key", K::Text, "商户KEY：", kWxzfGroup),
        text("cs_wxhost", "网关地址：", kWxzfGroup, 128, "主机名[:端口]，或粘贴 https://主机名[:端口]/pay/gateway"),
        control("cs_wxconnto", K::Millis, "连接超时：", kWxzfGroup, {}, "毫秒"),
        control("cs_wxreadto", K::Millis, "读取超时：", kWxzfGroup, {}, "毫秒"),
        text("cs_wxca", "CA证书：", kWxzfGroup, 255, "另行信任的CA证书文件(PEM)，可为空"),

        control("cs_djrq", K::List, "采购、销售单据日期默认为", kDocuments, items({"系统日期", "上单日期"})),
        control("cs_cgje", K::List, "采购进货实付金额默认为", kDocuments, items({"应付金额", "零"})),
        control("cs_xsje", K::List, "商品销售实收金额默认为", kDocuments, items({"应收金额", "零"})),
        control("cs_activatets", K::List, "支付方式默认为", kDocuments, items({"实付结算", "余额记帐"})),
        control("cs_xsjgts", K::List, "应收应付与实收实付之间的差额用", kDocuments, items({"平摊法", "优惠商品"}),
                "平衡"),
        control("cs_shdj", K::Check, "单据保存后直接审核(选中后审核权限将被忽略)", kDocuments),
        control("cs_cs014", K::Check, "销售单日期记录到分秒", kDocuments),
        control("cs_cs001", K::Check, "客户预付款不足时给出提醒", kDocuments),
        control("cs_activate", K::Check, "销售时显示当前客户历史信息", kDocuments),
        control("cs_employ", K::Check, "采购时显示当前供货商历史信息", kDocuments),

        control("cs_dysx", K::List, "采购单、销售单商品打印顺序", kPrinting,
                items({"默认顺序", "商品编号顺序", "商品名称顺序"})),
        control("cs_bcqdy", K::Check, "单据保存之前不能打印", kPrinting),
        control("cs_djzddy", K::Check, "采购、销售单据保存时自动打印", kPrinting),
        control("cs_cs010", K::Check, "打印销售单时选择打印格式", kPrinting),
        control("cs_cs011", K::Check, "打印采购单时选择打印格式", kPrinting),

        control("cs_spbh", K::Radio, "增加商品基本信息时按流水自动编号", kGoods),
        control("cs_pyjm", K::Radio, "增加商品基本信息时按拼音简码编号", kGoods),
        control("cs_hcj", K::Check, "选择商品时，按回车键开始查询", kGoods),
        control("cs_tmzdsc", K::Check, "选择商品时，双击商品可以自动选择", kGoods),
        control("cs_possk", K::Check, "出入库时显示商品备注信息", kGoods),
        control("cs_ys", K::Check, "在商品信息中加入颜色信息", kGoods),
        control("cs_huojia", K::Check, "在商品信息中加入货架信息", kGoods),
        control("cs_chandi", K::Check, "在商品信息中加入产地信息", kGoods),

        control("cs_xsws", K::Digits, "系统金额小数位数：", kNumbers),
        control("cs_cbjs", K::Digits, "系统数量小数位数：", kNumbers),
        control("cs_zjews", K::Check, "合计金额保留", kNumbers),
        control("cs_jews", K::Digits, "", kNumbers, {}, "位小数，单价位数不变"),
        control("cs_cs003", K::Check, "金额前面不显示货币符号", kNumbers),

        control("cs_tx", K::Check, "程序启动时弹出提醒窗口", kStart),
        control("cs_mryt", K::Check, "程序启动时显示每日一贴", kStart),
    };
    return controls;
}

// Compares names exactly, including case, and returns null for a column outside the table, so
// callers must test the result. The pointer leads into the static list and must not be deleted.
const ParamControl *xtcsControl(const QString &column)
{
    for (const ParamControl &c : xtcsControls())
        if (c.column == column)
            return &c;
    return nullptr;
}

XtcsValues XtcsLogic::load() const
{
    XtcsValues values;
    {
        // The inner block ends this query before the parameter query opens. Without a company row
        // the four texts stay empty.
        QSqlQuery q = db::openSelectSql(QStringLiteral("select * from jxc_company order by id limit 1"));
        if (q.next()) {
            values.company.name = db::fieldText(q, QStringLiteral("c_name"));
            values.company.shortName = db::fieldText(q, QStringLiteral("c_jc"));
            values.company.tele = db::fieldText(q, QStringLiteral("c_tele"));
            values.company.address = db::fieldText(q, QStringLiteral("c_address"));
        }
    }
    QSqlQuery q = db::openSelectSql(QStringLiteral("select * from jxc_xtcs order by id limit 1"));
    const bool has = q.next();
    const QSqlRecord rec = q.record();
    // A missing row and a missing column both read as empty text, so a table that lacks one of the
    // columns still loads.
    auto text = [&](const QString &column) {
        const int i = rec.indexOf(column);
        return has && i >= 0 ? db::fieldText(rec, i) : QString();
    };
    // No control shows this value. It is carried along because save deletes the old row and would
    // otherwise lose it.
    values.employDate = text(QStringLiteral("cs_employdate"));
    for (const ParamControl &c : xtcsControls()) {
        const QString t = text(c.column);
        switch (c.kind) {
        case ParamKind::Check:
        case ParamKind::Radio:
            // cs_cgyh is an integer column: only "1" binds operators.
            values.params.insert(c.column, c.column == QLatin1String("cs_cgyh") ? t.trimmed() == QLatin1String("1")
                                                                                 : isParamOn(t));
            break;
        case ParamKind::List:
        case ParamKind::Digits:
            // The conversion to int drops a fraction, and no range is applied here; save does the
            // limiting.
            values.params.insert(c.column, int(textNumber(t)));
            break;
        case ParamKind::Discount:
            values.params.insert(c.column, textNumber(t));
            break;
        case ParamKind::Text:
            values.params.insert(c.column, t);
            break;
        case ParamKind::Millis: {
            // Zero, a negative number or no number gives 90000. A positive value is passed on as
            // it is: a stored 50 loads as 50, and save would raise it to 100.
            const int ms = int(textNumber(t));
            values.params.insert(c.column, ms > 0 ? ms : kDefaultMillis);
            break;
        }
        }
    }
    return values;
}

bool XtcsLogic::save(const XtcsValues &values) const
{
    // Tests the trimmed texts, so a name made of spaces counts as empty.
    if (values.company.name.trimmed().isEmpty() || values.company.shortName.trimmed().isEmpty()) {
        prompt().information(kCompanyRequiredText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    // A column absent from params gives an invalid QVariant, which reads as off.
    auto on = [&](const char *column) { return values.params.value(QString::fromLatin1(column)).toBool(); };
    // The gateway address is kept as host[:port]; a pasted https address
    // gives its host and port.
    QString gatewayHost;
    // Runs whether or not cs_wxzf is on, so an address that can't be understood blocks the whole
    // save even with payment switched off.
    if (!gatewayHostFromText(values.params.value(QStringLiteral("cs_wxhost")).toString(), &gatewayHost)) {
        prompt().information(kGatewayHostForm, kTitleSystem, PromptIcon::Information);
        return false;
    }

    // The two lists run in parallel: entry i of binds belongs to entry i of columns. Append to
    // both or to neither.
    QStringList columns{QStringLiteral("cs_employdate")};
    QVariantList binds{values.employDate};
    for (const ParamControl &c : xtcsControls()) {
        const QVariant v = values.params.value(c.column);
        QVariant stored;
        switch (c.kind) {
        case ParamKind::Check:
        case ParamKind::Radio:
            // The 1 written here is also what load's stricter test for cs_cgyh looks for.
            stored = v.toBool() ? 1 : 0;
            break;
        case ParamKind::List:
            // A negative index, such as the -1 of a combo box with no selection, is stored as the
            // first item.
            stored = qMax(0, v.toInt());
            break;
        case ParamKind::Digits:
            // Limits to 0 through 6, so 9 becomes 6. With cs_zjews off, cs_jews is stored as 0 and
            // the number entered before is gone at the next load.
            stored = qBound(0, v.toInt(), 6);
            if (c.column == QLatin1String("cs_jews") && !on("cs_zjews"))
                stored = 0;
            break;
        case ParamKind::Discount: {
            // Rounds to two decimals: 0.856 becomes 85.6, then 86, then 0.86. With cs_jhzk off, or
            // for a negative number, 0 is stored instead.
            const double d = std::round(v.toDouble() * 100.0) / 100.0;
            stored = (on("cs_jhzk") && d >= 0) ? d : 0.0;
            break;
        }
        case ParamKind::Text:
            // The gateway column takes the host worked out above, not the text typed in. A row
            // without a limit of its own would be cut to 64 characters.
            stored = (c.column == QLatin1String("cs_wxhost") ? gatewayHost : v.toString().trimmed())
                         .left(c.maxLength > 0 ? c.maxLength : 64);
            break;
        case ParamKind::Millis:
            // A positive value is brought into range, 50 to 100 and 900000 to 600000, but 0 or
            // less means "not set" and gives 90000 rather than the minimum.
            stored = v.toInt() > 0 ? qBound(kMinMillis, v.toInt(), kMaxMillis) : kDefaultMillis;
            break;
        }
        columns.append(c.column);
        binds.append(stored);
    }

    const CompanyBlock &co = values.company;
    // The order must match the placeholders of the update; the insert reuses the list behind c_sn.
    const QVariantList companyBinds{companyText(co.name, kNameLength), companyText(co.shortName, kShortNameLength),
                                    companyText(co.tele, 0), companyText(co.address, kAddressLength)};

    Transaction t;
    // There is no where clause, so the texts go into each row of jxc_company. The returned count
    // tells whether there was a row at all.
    const int updated = db::execSql(QStringLiteral("update jxc_company set c_name=?,c_jc=?,c_tele=?,c_address=?"),
                                    companyBinds);
    if (updated == 0) {
        // A company row that went missing would make the save vanish.
        db::execSql(QStringLiteral("insert into jxc_company (c_sn,c_name,c_jc,c_tele,c_address) values (?,?,?,?,?)"),
                    QVariantList{QStringLiteral("100001")} + companyBinds);
    }
    // The new row holds just the columns collected above. Any other column of jxc_xtcs falls back
    // to its database default, so a value without a control must be carried along as cs_employdate
    // is.
    db::execSql(QStringLiteral("delete from jxc_xtcs"));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    // Only the column names, which come from the static table, become part of the statement text;
    // the values are bound.
    db::execSql(QStringLiteral("insert into jxc_xtcs (%1) values (%2)").arg(columns.join(QLatin1Char(',')),
                                                                           marks.join(QLatin1Char(','))),
                binds);
    // The parameters in use are not reloaded here; that is left to the caller.
    t.commit();
    return true;
}

// Answering no returns false before anything is touched.
bool XtcsLogic::restoreDefaults(const QString &employDate) const
{
    if (!prompt().question(kRestoreQuestion, kTitleQuestion, PromptIcon::Information))
        return false;
    Transaction t;
    schema::createTableXtcs(db::conn());
    // Must follow the re-creation, which discards the old row and the date in it. That is why the
    // caller has to pass the date in.
    db::execSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {employDate});
    t.commit();
    return true;
}

void XtcsLogic::announceRestored() const
{
    // Reloads before the message, so the parameters are already in force while the user reads it.
    loadParameters();
    prompt().information(kRestoredText, kTitleSystem, PromptIcon::Information);
}

} // namespace jxc::admin

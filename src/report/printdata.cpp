/*
 * Turns a document number and a short code or key into what a printed form needs: its line rows
 * and its header variables. For the lines, linesStatement picks the SQL by code, printLinesSql
 * adds the number as bind value, and printLines loads the result into a dataset. For the header,
 * setPrintVariables picks a branch by key, reads rows through HeaderRow and sets their texts on
 * the Report, with the four trade keys handled by setTradeVariables. Neither path needs the other
 * to have run. The last two functions choose where a template is read from and where a changed one
 * is written.
 */
#include "report/printdata.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/rights.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace jxc::report {

namespace {

// The goods columns every line statement brings along.
const QString kGoodsColumns = QStringLiteral("b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sptm,b.g_sccs,b.hj_name,b.g_bz");

// Gives the ORDER BY clause chosen by the parameter cs_dysx, with a leading space because it is
// appended to a finished WHERE. It fits only statements where a is the line table and b is
// jxc_goods; the DB statement has these aliases the other way round and so carries its own order.
QString lineOrder()
{
    const QString order = ctx().param(QStringLiteral("cs_dysx"));
    if (order == QLatin1String("0"))
        return QStringLiteral(" order by a.id");
    if (order == QLatin1String("1"))
        return QStringLiteral(" order by a.g_sn");
    if (order == QLatin1String("2"))
        return QStringLiteral(" order by b.g_name");
    // Another value, or none, adds no clause and leaves the row order to the database.
    return {};
}

// Looks up the log entry for a document code. The codes are case-sensitive, and one that is not in
// the table gives an empty text.
QString logText(const QString &code)
{
    // Built on the first call and shared by later ones.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("CJ"), QStringLiteral("打印采购进货单")}, {QStringLiteral("CT"), QStringLiteral("打印采购退货单")},
        {QStringLiteral("XS"), QStringLiteral("打印商品销售单")}, {QStringLiteral("XT"), QStringLiteral("打印顾客退货单")},
        {QStringLiteral("XH"), QStringLiteral("打印商品换货单")}, {QStringLiteral("DB"), QStringLiteral("打印库存调拨单")},
        {QStringLiteral("PD"), QStringLiteral("打印库存盘点单")}, {QStringLiteral("BS"), QStringLiteral("打印商品报损单")},
        {QStringLiteral("BY"), QStringLiteral("打印商品报溢单")}, {QStringLiteral("JG"), QStringLiteral("打印产品加工单")},
        {QStringLiteral("SC"), QStringLiteral("打印生产入库单")}, {QStringLiteral("ST"), QStringLiteral("打印生产退回单")},
        {QStringLiteral("LY"), QStringLiteral("打印部门领用单")}, {QStringLiteral("LT"), QStringLiteral("打印部门退回单")},
    };
    return texts.value(code);
}

// Picks the line query for a document code, or returns an empty string for an unknown one. Each
// statement must keep exactly one placeholder, the document number, because printLinesSql binds a
// single value. The goods are inner-joined, so a line whose g_sn has no row in jxc_goods does not
// appear.
QString linesStatement(const QString &code)
{
    // The name is joined with t_zp, and COALESCE is needed because || with a NULL operand gives
    // NULL and would blank the whole name. The column sj is worked out per line: ls_dj 50 with
    // ls_dzl 0.9 gives 45. The goods columns are written out here since g_name is replaced by the
    // joined text.
    if (code == QLatin1String("XS"))
        return QStringLiteral("select a.*,(COALESCE(b.g_name,'')||COALESCE(a.t_zp,'')) as g_name,b.dw_name,b.gg_name,"
                              "b.color_name,a.ls_dj*a.ls_dzl as sj,b.g_sptm,b.g_sccs,b.hj_name,b.g_bz "
                              "from jxc_lsxssp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=?") +
               lineOrder();
    if (code == QLatin1String("XT"))
        return QStringLiteral("select a.*,%1 from jxc_xsthsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? "
                              "order by a.id")
            .arg(kGoodsColumns);
    // Lines with an empty g_sn are left out before the join. The call to arg() applies to the
    // literal alone, and the order clause is added afterwards.
    if (code == QLatin1String("CJ"))
        return QStringLiteral("select a.*,%1 from jxc_jhsp a,jxc_goods b where a.g_sn=b.g_sn and a.g_sn<>'' "
                              "and a.gl_djh=?")
                   .arg(kGoodsColumns) +
               lineOrder();
    if (code == QLatin1String("CT"))
        return QStringLiteral("select a.*,%1 from jxc_thsp a,jxc_goods b where a.g_sn=b.g_sn and a.g_sn<>'' "
                              "and a.gl_djh=? order by a.id")
            .arg(kGoodsColumns);
    // Here a is the goods table and b the lines, so the sort is on b.id.
    if (code == QLatin1String("DB"))
        return QStringLiteral("select b.*,a.g_name,a.dw_name,a.gg_name,a.color_name,a.hj_name,a.g_bz "
                              "from jxc_goods a,jxc_dbsp b where a.g_sn=b.g_sn and b.gl_djh=? order by b.id");
    // The difference cysl is counted minus stored: pd_sl 8 and kc_sl 10 give -2. Rounding to six
    // decimals removes floating-point residue, so 10.3 - 10 comes out as 0.3.
    if (code == QLatin1String("PD"))
        return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name,"
                              "round(a.pd_sl-a.kc_sl,6) as cysl from jxc_kcpdsp a,jxc_goods b "
                              "where a.g_sn=b.g_sn and a.gl_djh=? order by a.id");
    if (code == QLatin1String("SC") || code == QLatin1String("ST"))
        return QStringLiteral("select a.*,%1 from jxc_scrksp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? "
                              "order by a.id")
            .arg(kGoodsColumns);
    if (code == QLatin1String("LY") || code == QLatin1String("LT"))
        return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name,b.g_bz "
                              "from jxc_bmlysp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id");
    // One text serves both codes because their tables and columns differ only in the prefix. With
    // BS, %1 becomes bs and the query reads bs_sl from jxc_bssp. The aliases sl, dj, zje and dnote
    // give the two results the same column names, so one layout can bind to either.
    if (code == QLatin1String("BS") || code == QLatin1String("BY")) {
        const QString p = code == QLatin1String("BS") ? QStringLiteral("bs") : QStringLiteral("by");
        return QStringLiteral("select a.%1_sl as sl,a.%1_dj as dj,a.%1_zje as zje,a.%1_note as dnote,a.gl_djh,"
                              "b.g_name,b.dw_name,b.gg_name,b.color_name,a.g_sn from jxc_%1sp a,jxc_goods b "
                              "where a.g_sn=b.g_sn and a.gl_djh=? order by a.id")
            .arg(p);
    }
    // Joins each line of jxc_planlb with the jxc_planpl rows of the same document and g_sn, so a
    // line with three such rows comes back three times with its own columns repeated. A line
    // without a match drops out. The second goods join, d, names the pl_gsn item and needs aliases
    // of its own to stay apart from b. Sorting by a.id first keeps the rows of one line together.
    if (code == QLatin1String("PL"))
        return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,c.g_sn as gsn,c.pl_gsn,c.pl_sl,c.pl_dj,c.pl_cb,"
                              "c.pl_zsl,c.pl_zcb,c.pl_note,d.g_name as gname,d.dw_name as dwname,d.gg_name as ggnme,"
                              "e.ck_name from jxc_planlb a,jxc_goods b,jxc_planpl c,jxc_goods d,jxc_ckxx e "
                              "where a.g_sn=b.g_sn and a.gl_djh=c.gl_djh and a.g_sn=c.g_sn and c.pl_gsn=d.g_sn "
                              "and c.ck_sn=e.ck_sn and a.gl_djh=? order by a.id,c.id");
    // Has the same shape as PL, over jxc_scjgdlb and jxc_scjgdpl, and adds g_bz from the pl_gsn
    // item rather than from the line's own goods row.
    if (code == QLatin1String("JG"))
        return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,c.g_sn as gsn,c.pl_gsn,c.pl_sl,c.pl_dj,c.pl_cb,"
                              "c.pl_zsl,c.pl_zcb,c.pl_note,d.g_name as gname,d.dw_name as dwname,d.gg_name as ggnme,"
                              "d.g_bz,e.ck_name from jxc_scjgdlb a,jxc_goods b,jxc_scjgdpl c,jxc_goods d,jxc_ckxx e "
                              "where a.g_sn=b.g_sn and a.gl_djh=c.gl_djh and a.g_sn=c.g_sn and c.pl_gsn=d.g_sn "
                              "and c.ck_sn=e.ck_sn and a.gl_djh=? order by a.id,c.id");
    return {};
}

// The first row of a select as field texts; an empty row (every field '')
// when there is none.
class HeaderRow {
public:
    // Runs the select at once and copies the first row, so the object does not depend on the query
    // afterwards. Further rows are ignored.
    HeaderRow(const QString &sql, const QVariantList &binds)
    {
        QSqlQuery q = db::run(sql, binds);
        m_found = q.next();
        // The record describes the columns even when no row came back, which is how the field
        // names get their empty values.
        const QSqlRecord rec = q.record();
        // Names are stored in lower case, so lookups must be written in lower case too. If a
        // select returns the same name twice, the later column wins, which matters where a.* is
        // combined with joined columns.
        for (int i = 0; i < rec.count(); ++i)
            m_values.insert(rec.fieldName(i).toLower(), m_found ? db::fieldText(q, i) : QString());
    }
    bool found() const { return m_found; }
    // A name that the select did not return also gives an empty text, so a misspelt field prints
    // blank instead of raising an error.
    QString operator[](const char *field) const { return m_values.value(QString::fromLatin1(field)); }

private:
    bool m_found = false;
    QHash<QString, QString> m_values;
};

// Flips the sign of an amount held as text: -120 becomes 120.
QString negated(const QString &amount) { return numberText(-textNumber(amount)); }

// Fills the header variables of the four trade documents. The key must be one in the table below,
// which setPrintVariables checks before calling. The report's variables are cleared first, so a
// caller's own variables have to be set after this call.
void setTradeVariables(Report &report, const QString &djh, const QString &key)
{
    // Describes how the four documents differ, so that one code path can read them: the table, the
    // date column shown as jhDate, the column prefix, and whether the other party is looked up in
    // jxc_khxx (customer) or in jxc_ghsxx.
    struct Trade {
        const char *key;
        const char *table;
        const char *date;
        const char *prefix;  // column prefix of the amounts, note, status...
        bool customer;
    };
    static const Trade trades[] = {
        {"cgjh", "jxc_jhd", "j_jhrq", "j", false},
        {"cgth", "jxc_thd", "th_thrq", "th", false},
        {"spxs", "jxc_lsxsd", "ls_xsrq", "ls", true},
        {"xsth", "jxc_xsthd", "th_xsrq", "th", true},
    };
    const Trade *t = nullptr;
    for (const Trade &candidate : trades)
        if (key == QLatin1String(candidate.key))
            t = &candidate;
    // The assertion is compiled out of release builds, where a key missing from the table would
    // leave t null and be dereferenced below. A new key therefore needs a row here as well as a
    // place in the setPrintVariables condition.
    Q_ASSERT(t);

    report.clearVariables();
    const LoginContext &c = ctx();
    report.setVariable(QStringLiteral("comName"), c.gCompanyName);
    report.setVariable(QStringLiteral("comTele"), c.gCompanyTele);
    report.setVariable(QStringLiteral("comAddress"), c.gCompanyAddress);

    // Left joins: a missing warehouse or handler row leaves only its own
    // name empty, not the whole header.
    const HeaderRow h(QStringLiteral("select a.*,b.ck_name,c.u_name from %1 a left join jxc_ckxx b on a.ck_sn=b.ck_sn "
                                     "left join jxc_user c on a.u_sn=c.u_sn where a.gl_djh=?")
                          .arg(QLatin1String(t->table)),
                      {djh});
    const QString p = QLatin1String(t->prefix);
    // Reads a column by its suffix: with prefix ls, col("yfje") looks up ls_yfje. The temporary
    // byte array lives until the end of the full expression, long enough for the lookup, which
    // returns a QString of its own.
    auto col = [&](const char *suffix) { return h[(p + QLatin1Char('_') + QLatin1String(suffix)).toLatin1().constData()]; };
    report.setVariable(QStringLiteral("ckName"), h["ck_name"]);
    report.setVariable(QStringLiteral("jhDate"), h[t->date]);
    report.setVariable(QStringLiteral("uName"), h["u_name"]);
    report.setVariable(QStringLiteral("aName"), h["a_name"]);
    report.setVariable(QStringLiteral("Note"), col("note"));
    const bool withPayment = key == QLatin1String("cgjh") || key == QLatin1String("spxs");
    // The checker of an audited document ('' while it is pending).
    if (withPayment || key == QLatin1String("cgth") || key == QLatin1String("xsth"))
        report.setVariable(QStringLiteral("checker"), col("checker"));
    if (withPayment) {
        report.setVariable(QStringLiteral("xxyh"), col("yhje"));
        report.setVariable(QStringLiteral("xxyf"), col("yfje"));
        report.setVariable(QStringLiteral("xxsf"), col("sfje"));
    }
    // Returns store their amounts negated; their capitals show the amounts
    // the way the return was entered.
    const bool isReturn = !withPayment;
    // A return stored with yfje -120 is spelled out in capitals as 120. Only these two texts are
    // flipped; the balance calculation further down reads the signed values again.
    const QString due = isReturn ? negated(col("yfje")) : col("yfje");
    const QString paid = isReturn ? negated(col("sfje")) : col("sfje");
    report.setVariable(QStringLiteral("yf"), getCapitalAmount(due));
    report.setVariable(QStringLiteral("sf"), getCapitalAmount(paid));

    // Documents of the other party end here, without the balance variables khqk and ljqkje.
    if (!t->customer) {
        const HeaderRow s(QStringLiteral("select * from jxc_ghsxx where ghs_sn=?"), {h["ghs_sn"]});
        report.setVariable(QStringLiteral("ghsName"), s["ghs_name"]);
        report.setVariable(QStringLiteral("ghsLxr"), s["ghs_lxr"]);
        report.setVariable(QStringLiteral("ghsTele"), s["ghs_tele"]);
        report.setVariable(QStringLiteral("ghsAddress"), s["ghs_address"]);
        return;
    }
    const QString khSn = h["kh_sn"];
    const HeaderRow k(QStringLiteral("select * from jxc_khxx where kh_sn=?"), {khSn});
    // Taken from the looked-up row, not from the document, so khBh is empty when jxc_khxx has no
    // such row.
    report.setVariable(QStringLiteral("khBh"), k["kh_sn"]);
    report.setVariable(QStringLiteral("khName"), k["kh_name"]);
    report.setVariable(QStringLiteral("khLxr"), k["kh_lxr"]);
    report.setVariable(QStringLiteral("khTele"), k["kh_tele"]);
    report.setVariable(QStringLiteral("khAddress"), k["kh_address"]);
    report.setVariable(QStringLiteral("khNote"), k["kh_note"]);

    // Balances: the customer's balance today; an audited document that went
    // to the account is already in it.
    const double dueNumber = textNumber(col("yfje"));
    const double paidNumber = textNumber(col("sfje"));
    const QString status = col("status");
    const QString settlement = col("jsfs");
    const QString balance = getCurrentLjje(khSn, kPartnerCustomer);
    // Both start at today's balance and stay there unless settlement is 1 and the status is 0 or
    // 1, so other documents show the same figure twice.
    QString before = balance;
    QString after = balance;
    // A pending document is not in the balance yet, so its effect is added to the later figure:
    // balance 500, due 300 and paid 100 give 500 before and 700 after. A pending return with due
    // -120 and paid 0 gives 380 after.
    if (status == QLatin1String("0") && settlement == QLatin1String("1"))
        after = numberText(textNumber(balance) + dueNumber - paidNumber);
    // For an audited document the effect is taken back out: balance 700, due 300 and paid 100 give
    // 500 before and 700 after. As the balance is today's, later movements on the account show in
    // both figures.
    if (status == QLatin1String("1") && settlement == QLatin1String("1"))
        before = numberText(textNumber(getCurrentLjje(khSn, kPartnerCustomer)) - dueNumber + paidNumber);
    report.setVariable(QStringLiteral("khqk"), before);
    report.setVariable(QStringLiteral("ljqkje"), after);
}

} // namespace

namespace {

// Builds the statement without logging. The number is bound only when there is a statement, so an
// unknown code gives both parts empty.
PrintSql printLinesSql(const QString &djh, const QString &code)
{
    PrintSql out;
    out.sql = linesStatement(code);
    if (!out.sql.isEmpty())
        out.binds = {djh};
    return out;
}

} // namespace

// Gives the same result as printLinesSql but also writes the print to the log, so each call adds
// an entry. The entry is written before the query has run, and also for a code that has no
// statement.
PrintSql getPrintLinesSql(const QString &djh, const QString &code)
{
    const PrintSql out = printLinesSql(djh, code);
    writeLog(logText(code));
    return out;
}

// The log flag decides only whether the print is recorded; the rows are the same. An unknown code
// gives an empty dataset without touching the database for lines.
ReportDataset printLines(const QString &djh, const QString &code, bool log)
{
    const PrintSql s = log ? getPrintLinesSql(djh, code) : printLinesSql(djh, code);
    if (s.isEmpty())
        return {};
    return ReportDataset::fromSql(s.sql, s.binds);
}

// Gives the text that getPrintLinesSql would log, without writing it.
QString printLogText(const QString &code) { return logText(code); }

// Chooses the header query by key, matched case-sensitively. The keys are a separate set from the
// line codes: SC, LY and JG occur in both, but spbs here goes with BS there. An unknown key
// changes nothing. Only the trade branch clears the report first; the others set their own
// variables and leave the rest as they were.
void setPrintVariables(Report &report, const QString &djh, const QString &key)
{
    if (key == QLatin1String("cgjh") || key == QLatin1String("cgth") || key == QLatin1String("spxs") ||
        key == QLatin1String("xsth")) {
        setTradeVariables(report, djh, key);
        return;
    }
    if (key == QLatin1String("kcdb")) {
        // The total uses g_sj from the goods row as it stands at printing, not a price from the
        // lines: 2 at 15 and 1 at 40 give 70, which is then put into capitals.
        const QString value = db::getSqlValue(QStringLiteral("select sum(a.db_sl*b.g_sj) as zje from jxc_dbsp a,"
                                                             "jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=?"),
                                              {djh});
        report.setVariable(QStringLiteral("yf"), getCapitalAmount(value));
        // The warehouse table is joined twice, for ck_out and ck_in, so both names need aliases or
        // one would overwrite the other in HeaderRow.
        const HeaderRow h(QStringLiteral("select b.ck_name as dcck,c.ck_name as drck,d.u_name,a.* from jxc_kcdbd a "
                                         "left join jxc_ckxx b on a.ck_out=b.ck_sn left join jxc_ckxx c on "
                                         "a.ck_in=c.ck_sn left join jxc_user d on a.u_sn=d.u_sn where a.gl_djh=?"),
                          {djh});
        report.setVariable(QStringLiteral("jhDate"), h["db_dbrq"]);
        report.setVariable(QStringLiteral("uName"), h["u_name"]);
        report.setVariable(QStringLiteral("ckOut"), h["dcck"]);
        report.setVariable(QStringLiteral("ckIn"), h["drck"]);
        report.setVariable(QStringLiteral("Note"), h["db_note"]);
        report.setVariable(QStringLiteral("aName"), h["a_name"]);
        return;
    }
    if (key == QLatin1String("kcpd")) {
        const HeaderRow h(QStringLiteral("select a.*,b.ck_name from jxc_kcpd a left join jxc_ckxx b on "
                                         "a.ck_sn=b.ck_sn where a.gl_djh=?"),
                          {djh});
        report.setVariable(QStringLiteral("ckName"), h["ck_name"]);
        report.setVariable(QStringLiteral("jhDate"), h["pd_rq"]);
        report.setVariable(QStringLiteral("Note"), h["pd_note"]);
        report.setVariable(QStringLiteral("aName"), h["a_name"]);
        return;
    }
    if (key == QLatin1String("SC") || key == QLatin1String("LY")) {
        // Both documents share one query shape; the flag selects the header table and, below, the
        // date and note columns with their sc_ or ly_ prefix.
        const bool sc = key == QLatin1String("SC");
        const HeaderRow h(QStringLiteral("select a.*,b.ck_name,c.de_name,d.u_name from %1 a left join jxc_ckxx b on "
                                         "a.ck_sn=b.ck_sn left join jxc_dept c on a.de_sn=c.de_sn left join "
                                         "jxc_user d on a.u_sn=d.u_sn where a.gl_djh=?")
                              .arg(sc ? QStringLiteral("jxc_scrkd") : QStringLiteral("jxc_bmlyd")),
                          {djh});
        report.setVariable(QStringLiteral("ckName"), h["ck_name"]);
        report.setVariable(QStringLiteral("uName"), h["u_name"]);
        report.setVariable(QStringLiteral("jhDate"), sc ? h["sc_rq"] : h["ly_rq"]);
        report.setVariable(QStringLiteral("deName"), h["de_name"]);
        report.setVariable(QStringLiteral("Note"), sc ? h["sc_note"] : h["ly_note"]);
        report.setVariable(QStringLiteral("aName"), h["a_name"]);
        return;
    }
    if (key == QLatin1String("spbs") || key == QLatin1String("spby")) {
        const bool bs = key == QLatin1String("spbs");
        report.setVariable(QStringLiteral("title"), bs ? QStringLiteral("商品报损单") : QStringLiteral("商品报溢单"));
        const QString p = bs ? QStringLiteral("bs") : QStringLiteral("by");
        // The prefix fills both placeholders: for spbs the date column becomes bs_bsrq and the
        // table jxc_bsd. The aliases rq and dnote let the code below read either document alike.
        const HeaderRow h(QStringLiteral("select a.%1_%2rq as rq,a.%1_note as dnote,a.a_name,b.ck_name,c.u_name "
                                         "from jxc_%1d a left join jxc_ckxx b on a.ck_sn=b.ck_sn left join jxc_user c "
                                         "on a.u_sn=c.u_sn where a.gl_djh=?")
                              .arg(p, p),
                          {djh});
        report.setVariable(QStringLiteral("jhDate"), h["rq"]);
        report.setVariable(QStringLiteral("aName"), h["a_name"]);
        report.setVariable(QStringLiteral("ckName"), h["ck_name"]);
        report.setVariable(QStringLiteral("uName"), h["u_name"]);
        report.setVariable(QStringLiteral("dNote"), h["dnote"]);
        return;
    }
    if (key == QLatin1String("plan")) {
        const HeaderRow h(QStringLiteral("select b.u_name,a.jg_rq,a.jg_jhrq,a.a_name,c.de_name from jxc_plan a left join "
                                         "jxc_user b on a.u_sn=b.u_sn left join jxc_dept c on a.de_sn=c.de_sn "
                                         "where a.gl_djh=?"),
                          {djh});
        report.setVariable(QStringLiteral("uName"), h["u_name"]);
        report.setVariable(QStringLiteral("deName"), h["de_name"]);
        report.setVariable(QStringLiteral("jhDate"), h["jg_rq"]);
        report.setVariable(QStringLiteral("tJhrq"), h["jg_jhrq"]);
        report.setVariable(QStringLiteral("aName"), h["a_name"]);
        // Totals come from the line table alone. The PL line query repeats a line for each
        // matching jxc_planpl row, so adding up its rows could count a quantity several times.
        const HeaderRow s(QStringLiteral("select sum(jg_sl) as zsl,sum(jg_zcb) as zcb from jxc_planlb where gl_djh=?"),
                          {djh});
        report.setVariable(QStringLiteral("zsl"), s["zsl"]);
        report.setVariable(QStringLiteral("zcb"), s["zcb"]);
        return;
    }
    if (key == QLatin1String("JG")) {
        const HeaderRow h(QStringLiteral("select a.*,b.ck_name,c.de_name,d.u_name from jxc_scjgd a left join jxc_ckxx b "
                                         "on a.ck_sn=b.ck_sn left join jxc_dept c on a.de_sn=c.de_sn left join "
                                         "jxc_user d on a.u_sn=d.u_sn where a.gl_djh=?"),
                          {djh});
        report.setVariable(QStringLiteral("ckName"), h["ck_name"]);
        report.setVariable(QStringLiteral("uName"), h["u_name"]);
        report.setVariable(QStringLiteral("jhDate"), h["jg_scrq"]);
        report.setVariable(QStringLiteral("deName"), h["de_name"]);
        report.setVariable(QStringLiteral("aName"), h["a_name"]);
        // Summed apart from the joined JG rows for the same reason: a line with jg_sl 10 and three
        // jxc_scjgdpl rows counts as 10 here, but would add up to 30 there.
        const HeaderRow s(QStringLiteral("select sum(jg_sl) as zsl,sum(jg_zcb) as zcb,sum(jg_bfsl) as bfsl from "
                                         "jxc_scjgdlb where gl_djh=?"),
                          {djh});
        report.setVariable(QStringLiteral("zsl"), s["zsl"]);
        report.setVariable(QStringLiteral("zcb"), s["zcb"]);
        report.setVariable(QStringLiteral("bfsl"), s["bfsl"]);
        return;
    }
}

// Finds the template to read, preferring a file in the shared folder over the one in the program
// folder. The fallback path is returned without checking that the file exists. An empty name gives
// the program's report folder itself.
QString reportTemplatePath(const QString &fileName)
{
    const QString saved = QDir(db::sharedFolder()).filePath(QStringLiteral("report/") + fileName);
    if (!fileName.isEmpty() && QFileInfo(saved).isFile())
        return saved;
    return QDir(db::programFolder()).filePath(QStringLiteral("report/") + fileName);
}

// Redirects a save aimed at the program's report folder to the shared one, where
// reportTemplatePath looks first, so the saved copy is used from then on. It creates the folder if
// needed but does not copy the file.
QString writableTemplatePath(const QString &path)
{
    const QString shipped = QDir::cleanPath(QDir(db::programFolder()).absoluteFilePath(QStringLiteral("report")));
    const QString writable = QDir::cleanPath(QDir(db::sharedFolder()).absoluteFilePath(QStringLiteral("report")));
    const QFileInfo info(path);
    // Only files directly in the shipped folder are redirected; one in a subfolder or elsewhere
    // keeps its path. When both folders are the same, there is nothing to redirect.
    if (shipped == writable || QDir::cleanPath(info.absolutePath()) != shipped)
        return path;
    QDir().mkpath(writable);
    return writable + QLatin1Char('/') + info.fileName();
}

} // namespace jxc::report

/*
 * Holds the rules and the SQL for suppliers and customers. PartnerLogic does the shared work from
 * a PartnerProfile with the table, column prefix, texts and limits, and its two subclasses supply
 * the business checks, the type columns and, for customers, one more dependent table. Searches
 * only build a ListQuery for the caller to run. add() and modify() clean the input and ask their
 * questions first, then write the partner, its zone and its opening balance in one transaction.
 * The opening stands in two tables, jxc_ysyfk_dj and jxc_ysyfk, which are written together, and
 * the running balances are recalculated afterwards.
 */
#include "masterdata/partners/partnerlogic.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"

#include <QDate>
#include <QHash>

namespace jxc::masterdata {

namespace {

// Decimals of the opening amount field.
constexpr int kOpeningDecimals = 2;
// Characters kept of a search code: setJm() cuts to it, and inputLimit() passes it on as the
// designed width of the column.
constexpr int kJmLimit = 20;

// Year first and zero padded, so dates stored as text sort by time; min(k_rq) in modify() depends
// on that.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The movement kinds as an IN list (the program's own constants, never input).
QString flagList(const QStringList &flags)
{
    // The flags "cj" and "ct" become 'cj','ct', ready to stand inside in (...). Nothing is
    // escaped, so a flag may not contain a quote.
    QStringList quoted;
    for (const QString &f : flags)
        quoted << QLatin1Char('\'') + f + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

// Whether the goods ledger holds rows of the partner `sn` under the
// partner's own flags (receipts and returns, sales and returns).
bool hasGoodsLedgerRows(const PartnerProfile &s, const QString &sn)
{
    // Selecting the constant 1 makes the test clear: the result is empty only when no row matched,
    // whatever the columns of a found row hold.
    return !db::getSqlValue(QStringLiteral("select 1 from jxc_goodslist where ghs_sn=? and gl_flag in (%1) limit 1")
                                .arg(flagList(s.ledgerFlags)),
                            {sn})
                .isEmpty();
}

// A typed key matched against a column however its text was stored: as
// typed (imports keep their punctuation) or converted by the editors.
void addLike(QStringList *conditions, QVariantList *binds, const QString &column, const QString &key,
             StoredAs storedAs, int width)
{
    // When both forms of the key give the same pattern, one clause is enough. Otherwise the column
    // is tested twice and the two clauses are joined with "or".
    QStringList patterns{likePattern(key, StoredAs::Plain, LikeMatch::Contains, width)};
    const QString converted = likePattern(key, storedAs, LikeMatch::Contains, width);
    if (!patterns.contains(converted))
        patterns << converted;
    QStringList parts;
    for (const QString &p : patterns) {
        // Clauses and binds grow in step, because the placeholders are filled by position. The
        // parentheses around two clauses keep their "or" together when the caller joins conditions
        // with "and".
        parts << likeClause(column);
        *binds << p;
    }
    *conditions << (parts.size() == 1 ? parts.first() : QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" or "))));
}

// The width of a searched column of the partner table: a key is cut to it
// before it reaches LIKE (no longer key can match, and SQLite refuses
// patterns beyond its limit).
int searchWidth(const QString &table, const QString &column)
{
    // An unknown width, whether reported as 0 or as an AppError, falls back to the general key
    // limit, so the search still runs with a bounded pattern.
    try {
        const int width = columnWidth(table, column);
        return width > 0 ? width : kSearchKeyLimit;
    } catch (const AppError &) {
        return kSearchKeyLimit;
    }
}

} // namespace

// Returns true only when a row was added; an empty name or one already present gives false. The
// name is compared exactly, so callers pass it in the form in which it is stored, as add() and
// modify() do with the cleaned zone.
bool addZoneIfMissing(const QString &zoneName)
{
    if (zoneName.isEmpty())
        return false;
    if (db::openSelectSql(QStringLiteral("select z_name from jxc_zone where z_name=? limit 1"), {zoneName}).next())
        return false;
    // The new code is fetched right before the insert, and the zone is added as not default.
    db::execSql(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values (?,?,?,?)"),
                {getNextSn(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")), zoneName, getPyjm(zoneName), 0});
    return true;
}

// --- specs ---------------------------------------------------------------------------------

const PartnerProfile &supplierProfile()
{
    // The values are matched to the members of PartnerProfile by position. A member added there
    // needs its value at the same place in both profiles, or the later texts move to the wrong
    // members.
    static const PartnerProfile s{
        PartnerKind::Supplier,
        QStringLiteral("jxc_ghsxx"),
        QStringLiteral("ghs"),
        kPartnerSupplier,
        QStringLiteral("YF"),
        QStringLiteral("期初应付款"),
        QStringLiteral("供货商的期初应付款"),
        QStringLiteral("导入时应付款"),
        {QStringLiteral("cj"), QStringLiteral("ct")},
        64,
        255,
        QStringLiteral("供货商名称必须填写！"),
        QStringLiteral("供货商名称已经存在，确认重复添加吗？"),
        QStringLiteral("供货商名称已经存在，确认可以重复吗？"),
        QStringLiteral("该供货商已发生过业务，不能删除！"),
        QStringLiteral("该供货商为系统内置供货商，不能删除！"),
        QStringLiteral("您确定要删除当前供货商吗！"),
        QStringLiteral("select * from jxc_ghsxx"),
        QString(),
        QString(),
        QStringLiteral("gt_name"),
    };
    return s;
}

const PartnerProfile &customerProfile()
{
    // The customer list reads two tables, hence the join condition and the alias "a." that the
    // supplier profile leaves empty. The join is an inner one: a customer is listed only while its
    // kt_sn exists in jxc_khtype.
    static const PartnerProfile s{
        PartnerKind::Customer,
        QStringLiteral("jxc_khxx"),
        QStringLiteral("kh"),
        kPartnerCustomer,
        QStringLiteral("YS"),
        QStringLiteral("期初应收款"),
        QStringLiteral("客户的期初应收款"),
        QStringLiteral("导入时应收款"),
        {QStringLiteral("xs"), QStringLiteral("xt")},
        0,
        200,
        QStringLiteral("客户名称必须填写！"),
        QStringLiteral("客户已经存在，确认重复添加吗？"),
        QStringLiteral("客户已经存在，确认可以重复吗？"),
        QStringLiteral("该客户已发生过业务，不能删除！"),
        QStringLiteral("该客户为系统内置客户，不能删除！"),
        QStringLiteral("您确定要删除当前客户吗！"),
        QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a,jxc_khtype b"),
        QStringLiteral("a.kt_sn=b.kt_sn"),
        QStringLiteral("a."),
        QStringLiteral("kt_name"),
    };
    return s;
}

const PartnerProfile &partnerProfile(PartnerKind kind)
{
    return kind == PartnerKind::Supplier ? supplierProfile() : customerProfile();
}

// Returns the subclass whose overrides fit the profile; the caller owns it. Every kind other than
// Supplier is treated as a customer, the same as in partnerProfile().
std::unique_ptr<PartnerLogic> makePartnerLogic(PartnerKind kind)
{
    if (kind == PartnerKind::Supplier)
        return std::make_unique<SupplierLogic>();
    return std::make_unique<CustomerLogic>();
}

// Goods ledger rows hold the partner's name as text, so a rename has to be copied into them.
// modify() calls this inside its transaction with the cleaned name, which keeps both tables in
// agreement.
void copyNameToLedger(const PartnerProfile &profile, const QString &sn, const QString &name)
{
    // Supplier, customer and department codes overlap in ghs_sn: the
    // movement kind tells whose row it is.
    db::execSql(QStringLiteral("update jxc_goodslist set ghs_name=? where ghs_sn=? and gl_flag in (%1)")
                    .arg(flagList(profile.ledgerFlags)),
                {name, sn});
}

// --- list -------------------------------------------------------------------------------------

int PartnerLogic::inputLimit(const QString &column) const
{
    static const QHash<QString, int> designed{{QStringLiteral("name"), 64},    {QStringLiteral("lxr"), 16},
                                              {QStringLiteral("tele"), 32},    {QStringLiteral("address"), 64},
                                              {QStringLiteral("jm"), kJmLimit}, {QStringLiteral("z_name"), 16}};
    // The designed widths are listed without the prefix: "ghs_tele" is looked up as "tele" and
    // gives 32, while "z_name" has no prefix and is looked up as it is. A column not in the list
    // gives 0.
    const QString key = column.startsWith(m_profile.prefix + QLatin1Char('_')) ? column.mid(m_profile.prefix.size() + 1)
                                                                           : column;
    if (key == QLatin1String("note"))
        return m_profile.noteTyped;
    // The namespace has to be written out, because inside the class this method hides the free
    // function of the same name.
    return masterdata::inputLimit(m_profile.table, column, designed.value(key));
}

// Puts the profile's join before the given conditions and connects all of them with "and", so a
// condition containing "or" must bring its own parentheses. Without conditions a customer query
// ends in "where a.kt_sn=b.kt_sn order by a.id" and a supplier query in just "order by id".
ListQuery PartnerLogic::listWhere(const QStringList &conditions, const QVariantList &binds) const
{
    QStringList where;
    if (!m_profile.listJoin.isEmpty())
        where << m_profile.listJoin;
    where << conditions;
    QString sql = m_profile.listSelect;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by %1id").arg(m_profile.listAlias);
    return {sql, binds};
}

ListQuery PartnerLogic::listQuery() const { return listWhere({}, {}); }

ListQuery PartnerLogic::keySearch(const QString &key) const
{
    // A key of blanks only counts as no key and lists every row the plain list query gives.
    const QString k = key.trimmed();
    if (k.isEmpty())
        return listQuery();
    QStringList any;
    QVariantList binds;
    const QString &a = m_profile.listAlias;
    // The stored form of each column has to match the conversion that clean() applies to it, which
    // is why the address differs from the other texts. With the wrong form, a key with converted
    // characters would not find its row.
    const std::pair<const char *, StoredAs> searched[] = {
        {"sn", StoredAs::Plain},         {"name", StoredAs::SqlSafeValue}, {"jm", StoredAs::SqlSafeValue},
        {"lxr", StoredAs::SqlSafeValue}, {"tele", StoredAs::SqlSafeValue}, {"address", StoredAs::SqlSafe}};
    for (const auto &[column, storedAs] : searched)
        addLike(&any, &binds, a + m_profile.col(column), k, storedAs,
                searchWidth(m_profile.table, m_profile.col(column)));
    // The parentheses matter for customers: without them the "or" would get round the join
    // condition and pair a customer with every type.
    return listWhere({QStringLiteral("(%1)").arg(any.join(QStringLiteral(" or ")))}, binds);
}

// Unlike the key search, the filled fields must all match. Blank fields add no condition, so an
// empty form gives the full list.
ListQuery PartnerLogic::advancedSearch(const PartnerSearch &c) const
{
    QStringList all;
    QVariantList binds;
    const QString &a = m_profile.listAlias;
    // The alias goes only into the SQL; searchWidth() needs the bare column name to find the width
    // in the table.
    auto add = [&](const QString &value, const QString &column, StoredAs storedAs) {
        if (const QString v = value.trimmed(); !v.isEmpty())
            addLike(&all, &binds, a + column, v, storedAs, searchWidth(m_profile.table, column));
    };
    add(c.name, m_profile.col("name"), StoredAs::SqlSafeValue);
    add(c.lxr, m_profile.col("lxr"), StoredAs::SqlSafeValue);
    add(c.tele, m_profile.col("tele"), StoredAs::SqlSafeValue);
    add(c.address, m_profile.col("address"), StoredAs::SqlSafe);
    // For customers this tests a.kt_name, the name kept in the customer row, whereas the list
    // displays the name from jxc_khtype.
    add(c.type, m_profile.typeColumn, StoredAs::SqlSafeValue);
    add(c.zone, QStringLiteral("z_name"), StoredAs::SqlSafeValue);
    return listWhere(all, binds);
}

// An unknown code gives an empty map, which modify() takes as "no such partner". Should a code
// occur twice, the row with the lowest id is used.
QVariantMap PartnerLogic::partner(const QString &sn) const
{
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select * from %1 where %2=? order by id limit 1").arg(m_profile.table, m_profile.col("sn")), {sn});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// --- opening balance ------------------------------------------------------------------------------

bool PartnerLogic::openingEditable(const QString &sn) const
{
    // Two rows are enough to tell "exactly one" from "more". The opening can be edited only while
    // it is the partner's sole ledger row; a partner added with amount 0 has no row at all and
    // gives false too.
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select k_djtxt from jxc_ysyfk where k_type=? and k_ghskh=? order by id limit 2"),
        {m_profile.ledgerKind, sn});
    return rows.size() == 1 && rows.first().value(QStringLiteral("k_djtxt")).toString() == m_profile.openingText;
}

QString PartnerLogic::newOpeningDjh() const
{
    return getNewDjh(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), m_profile.djlx, today());
}

// Opens no transaction of its own although it writes several rows, so it belongs inside the
// caller's, as in add(). The recalculation comes last because it works on the rows just written.
void PartnerLogic::bookOpening(const QString &sn, double amount, const QString &uSn, const QString &note) const
{
    const QString date = today();
    db::StatementCache statements;
    writeOpening(statements, sn, amount, uSn, note, newOpeningDjh(), date);
    recalcYsyfkLjje(sn, m_profile.ledgerKind, date);
}

// Replaces everything booked for this partner and kind with a single opening. The number and date
// come from the caller, and so must the recalculation that follows, which bookOpening() does.
void PartnerLogic::writeOpening(db::StatementCache &statements, const QString &sn, double amount, const QString &uSn,
                                const QString &note, const QString &djh, const QString &date) const
{
    // Leftovers of an earlier partner that had the same code.
    statements.exec(QStringLiteral("delete from jxc_ysyfk_dj where k_type=? and k_ghskh=?"), {m_profile.ledgerKind, sn});
    statements.exec(QStringLiteral("delete from jxc_ysyfk where k_type=? and k_ghskh=?"), {m_profile.ledgerKind, sn});

    PartnerLedgerRow row;
    row.djh = djh;
    row.date = date;
    row.kind = m_profile.ledgerKind;
    row.partner = sn;
    // After the deletes above this is the partner's only row, so its running balance equals its
    // amount: an opening of 500 gives 500 in both fields.
    row.yfje = amount;
    row.ljje = amount;
    row.djlx = m_profile.djlx;
    row.djtxt = m_profile.openingText;
    row.fkfs = m_profile.openingText;
    row.note = note;
    row.uSn = uSn;
    row.aName = ctx().gAdminName;
    row.flag = 1;

    // The registration, already audited...
    statements.exec(QStringLiteral("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_ghskh,k_type,k_djlx,k_djtxt,k_fkfs,k_note,"
                                   "k_yfje,k_ljje,k_sfje,k_yhje,k_qcje,k_flag,u_sn,a_name,k_check,k_checker,k_chkrq) "
                                   "values (?,?,?,?,?,?,?,?,?,?,0,0,0,?,?,?,1,?,?)"),
                    {row.djh, row.date, sn, row.kind, row.djlx, row.djtxt, row.fkfs, row.note, amount, amount, row.flag,
                     row.uSn, row.aName, ctx().gAdminName, date});
    // ... posted to the partner ledger like any audited registration.
    insertYsyfkRow(statements, row);
}

// --- writes --------------------------------------------------------------------------------------

PartnerLogic::Cleaned PartnerLogic::clean(const PartnerInput &in) const
{
    // Text is trimmed and cut before it is converted, so the limits count characters as the user
    // typed them.
    auto cut = [this](const QString &text, const char *column) {
        return text.trimmed().left(inputLimit(m_profile.col(column)));
    };
    Cleaned c;
    const QString name = cut(in.name, "name");
    c.name = makeSqlSafeValue(name);
    // The search code is built from the name as typed, before conversion. modify() stores it as
    // well, so a code set through setJm() lasts until the partner is next modified.
    c.jm = fitColumn(makeSqlSafeValue(getPyjm(name)), m_profile.table, m_profile.col("jm"));
    c.lxr = makeSqlSafeValue(cut(in.lxr, "lxr"));
    c.tele = makeSqlSafeValue(cut(in.tele, "tele"));
    c.address = makeSqlSafe(cut(in.address, "address"));
    // Two limits apply in turn, and a noteLimit of 0 means no second cut. With 64 and 255 in the
    // supplier profile, a note of 100 characters is stored with 64.
    QString note = in.note.trimmed().left(m_profile.noteTyped);
    if (m_profile.noteLimit > 0)
        note = note.left(m_profile.noteLimit);
    c.note = makeSqlSafeValue(note);
    c.zone = makeSqlSafeValue(in.zone.trimmed().left(inputLimit(QStringLiteral("z_name"))));
    return c;
}

// Returns true when the save must stop, after telling the user; a name of blanks only counts as
// missing.
bool PartnerLogic::refuseName(const PartnerInput &input) const
{
    if (!input.name.trimmed().isEmpty())
        return false;
    prompt().information(m_profile.nameRequiredText);
    return true;
}

// The name must already be cleaned, since it is compared with stored ones. modify() passes the id
// of its own row so that an unchanged name is not reported as a duplicate; add() has no row yet
// and passes 0.
bool PartnerLogic::hasOtherNamed(const QString &name, qint64 exceptId) const
{
    return !db::getSqlValue(QStringLiteral("select %1 from %2 where %1=? and id<>? limit 1").arg(m_profile.col("name"), m_profile.table),
                            {name, exceptId})
                .isEmpty();
}

// Returns the new partner's code, or an empty string when the name is missing or the user declines
// a duplicate.
QString PartnerLogic::add(const PartnerInput &input) const
{
    if (refuseName(input))
        return {};
    const Cleaned c = clean(input);
    // A repeated name is allowed once confirmed. Asking before the transaction starts means that
    // it is not held open while the prompt waits.
    if (hasOtherNamed(c.name, 0) && !prompt().question(m_profile.duplicateAddQuestion))
        return {};
    // Rounded before the test for zero below: an amount of 0.004 becomes 0 and books no opening.
    const double amount = roundToDecimals(input.amount, kOpeningDecimals);

    Transaction tx;
    // The mark is taken from all partners of the table first, so the one written next is the only
    // default.
    if (input.isDefault)
        db::execSql(QStringLiteral("update %1 set %2=0").arg(m_profile.table, m_profile.col("default")));
    const QString sn = getNextSn(m_profile.table, m_profile.col("sn"));
    // Columns and values are paired by position, so a change to one list needs the same change in
    // the other. The balance starts at 0 whatever amount was entered; that amount goes through the
    // ledger.
    QStringList columns{m_profile.col("sn"),      m_profile.col("name"),    m_profile.col("jm"),     m_profile.col("lxr"),
                        m_profile.col("tele"),    m_profile.col("address"), m_profile.col("note"),   m_profile.col("lwje"),
                        m_profile.col("default"), m_profile.col("forbid"),  m_profile.col("pl"),     QStringLiteral("z_name")};
    QVariantList values{sn,     c.name, c.jm, c.lxr, c.tele, c.address, c.note, 0, input.isDefault ? 1 : 0,
                        input.forbid ? 1 : 0, 0, c.zone};
    typeValues(input, &columns, &values);
    // Counted after typeValues() has added its columns: 13 marks for a supplier, 14 for a
    // customer.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db::execSql(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(m_profile.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values);
    addZoneIfMissing(c.zone);
    // The opening comes after the insert and before the commit, so a partner and its first ledger
    // rows are stored together.
    if (amount != 0)
        bookOpening(sn, amount, kBuiltInPartnerSn, m_profile.openingNote);
    tx.commit();
    return sn;
}

// Returns false when the name is missing, the partner no longer exists or a duplicate is declined.
// The openingEditable parameter hides the method of the same name, so inside this body it means
// the caller's answer.
bool PartnerLogic::modify(const QString &sn, const PartnerInput &input, bool openingEditable) const
{
    if (refuseName(input))
        return false;
    const QVariantMap before = partner(sn);
    if (before.isEmpty())
        return false;
    const Cleaned c = clean(input);
    if (hasOtherNamed(c.name, before.value(QStringLiteral("id")).toLongLong())
        && !prompt().question(m_profile.duplicateModiQuestion))
        return false;
    const double amount = roundToDecimals(input.amount, kOpeningDecimals);

    Transaction tx;
    // Read a second time because the partner may have been deleted or renamed while the question
    // was open. The name comparison below uses this newer row.
    const QVariantMap old = partner(sn);
    if (old.isEmpty())
        return false;
    if (input.isDefault)
        db::execSql(QStringLiteral("update %1 set %2=0").arg(m_profile.table, m_profile.col("default")));
    // The balance column is not written here: it belongs to the ledger.
    QStringList columns{m_profile.col("name"),    m_profile.col("jm"),   m_profile.col("lxr"),     m_profile.col("tele"),
                        m_profile.col("address"), m_profile.col("note"), m_profile.col("default"), m_profile.col("forbid"),
                        QStringLiteral("z_name")};
    QVariantList values{c.name, c.jm, c.lxr, c.tele, c.address, c.note, input.isDefault ? 1 : 0,
                        input.forbid ? 1 : 0, c.zone};
    typeValues(input, &columns, &values);
    QStringList sets;
    for (const QString &col : columns)
        sets << col + QStringLiteral("=?");
    // The code is bound last because its placeholder stands in the where clause, after all the set
    // columns.
    values << sn;
    db::execSql(QStringLiteral("update %1 set %2 where %3=?").arg(m_profile.table, sets.join(QLatin1Char(',')), m_profile.col("sn")),
                values);
    addZoneIfMissing(c.zone);
    // Both sides are in stored form, so the ledger rows are rewritten only when the name really
    // changed.
    if (c.name != old.value(m_profile.col("name")).toString())
        copyNameToLedger(m_profile, sn, c.name);

    if (openingEditable) {
        // The opening amount as now entered; every balance after it follows
        // from the ledger, postings of other operators included.
        const QVariantList keys{amount, amount, m_profile.ledgerKind, sn, m_profile.openingText};
        // One list of binds serves both tables, so the two statements must keep the same order of
        // placeholders. The text condition limits them to the opening, whose balance equals its
        // amount as in writeOpening().
        db::execSql(QStringLiteral("update jxc_ysyfk set k_ljje=?,k_yfje=? where k_type=? and k_ghskh=? and k_djtxt=?"), keys);
        db::execSql(QStringLiteral("update jxc_ysyfk_dj set k_ljje=?,k_yfje=? where k_type=? and k_ghskh=? and k_djtxt=?"),
                    keys);
        // Recalculation starts on the day of the opening, not today, since every balance from then
        // on contains the amount. Without an opening row the date is empty and there is nothing to
        // recalculate.
        const QString from = db::getSqlValue(
            QStringLiteral("select min(k_rq) from jxc_ysyfk where k_type=? and k_ghskh=? and k_djtxt=?"),
            {m_profile.ledgerKind, sn, m_profile.openingText});
        if (!from.isEmpty())
            recalcYsyfkLjje(sn, m_profile.ledgerKind, from);
    }
    tx.commit();
    return true;
}

// An empty result means that the partner may be deleted. Business is tested first, so the built-in
// partner gets the "used" text once it has any.
QString PartnerLogic::deleteRefusal(const QString &sn) const
{
    if (hasBusiness(sn))
        return m_profile.usedText;
    if (sn == kBuiltInPartnerSn)
        return m_profile.builtInText;
    return {};
}

// Clears both opening tables. The kind is part of the condition because a supplier and a customer
// can have the same code.
void PartnerLogic::deleteDependants(const QString &sn) const
{
    db::execSql(QStringLiteral("delete from jxc_ysyfk_dj where k_type=? and k_ghskh=?"), {m_profile.ledgerKind, sn});
    db::execSql(QStringLiteral("delete from jxc_ysyfk where k_type=? and k_ghskh=?"), {m_profile.ledgerKind, sn});
}

bool PartnerLogic::remove(const QString &sn) const
{
    if (sn.isEmpty())
        return false;
    // This first check spares the user a confirmation that could not be carried out; the check
    // inside the transaction is the one that decides.
    if (const QString refusal = deleteRefusal(sn); !refusal.isEmpty()) {
        prompt().information(refusal);
        return false;
    }
    if (!prompt().question(m_profile.deleteQuestion))
        return false;
    Transaction tx;
    // Another operator may have used the partner meanwhile.
    if (const QString refusal = deleteRefusal(sn); !refusal.isEmpty()) {
        // Rolled back before the message, so that the transaction does not stay open until the
        // user closes it.
        tx.rollback();
        prompt().information(refusal);
        return false;
    }
    db::execSql(QStringLiteral("delete from %1 where %2=?").arg(m_profile.table, m_profile.col("sn")), {sn});
    // A virtual call: for customers it also clears their additional table, still within the same
    // transaction.
    deleteDependants(sn);
    tx.commit();
    return true;
}

void PartnerLogic::setForbid(const QString &sn, bool forbid) const
{
    // Only the flag changes; the partner's row and its ledger stay, so the mark can be taken back
    // at any time.
    db::execSql(QStringLiteral("update %1 set %2=? where %3=?").arg(m_profile.table, m_profile.col("forbid"), m_profile.col("sn")),
                {forbid ? 1 : 0, sn});
}

void PartnerLogic::setJm(const QString &sn, const QString &jm) const
{
    // Upper case comes before the cut because it can lengthen a text ("ß" becomes "SS"), so the
    // limit applies to the final letters. " abc " is reduced to "ABC" before conversion.
    const QString j = makeSqlSafeValue(jm.trimmed().toUpper().left(kJmLimit));
    db::execSql(QStringLiteral("update %1 set %2=? where %3=?").arg(m_profile.table, m_profile.col("jm"), m_profile.col("sn")),
                {j, sn});
}

// --- suppliers -------------------------------------------------------------------------------------

const QList<CodeReference> &SupplierLogic::documentReferences()
{
    // Purchase receipts and returns, and the transfer-sale lines of sales
    // that name the goods' supplier.
    static const QList<CodeReference> refs{{QStringLiteral("jxc_jhd"), QStringLiteral("ghs_sn")},
                                           {QStringLiteral("jxc_thd"), QStringLiteral("ghs_sn")},
                                           {QStringLiteral("jxc_lsxssp"), QStringLiteral("ghs_sn")}};
    return refs;
}

// A supplier whose only entry is its own opening has no business and can still be deleted;
// deleteDependants() then removes that opening.
bool SupplierLogic::hasBusiness(const QString &sn) const
{
    if (isReferenced(documentReferences(), sn))
        return true;
    const PartnerProfile &s = profile();
    // Registrations and ledger rows other than the supplier's own opening.
    for (const char *table : {"jxc_ysyfk_dj", "jxc_ysyfk"}) {
        // In SQL a null text compared with <> gives null, and the row would be passed over. With
        // coalesce it counts as an empty text, differs from the opening text and so blocks the
        // deletion.
        if (!db::getSqlValue(QStringLiteral("select 1 from %1 where k_type=? and k_ghskh=? and "
                                            "coalesce(k_djtxt,'')<>? limit 1")
                                 .arg(QString::fromLatin1(table)),
                             {s.ledgerKind, sn, s.openingText})
                 .isEmpty())
            return true;
    }
    return hasGoodsLedgerRows(s, sn);
}

// Must append as many values as columns, because add() and modify() pair the lists by position. A
// supplier stores only the name of its type, not a code.
void SupplierLogic::typeValues(const PartnerInput &input, QStringList *columns, QVariantList *values) const
{
    *columns << QStringLiteral("gt_name");
    *values << fitColumn(input.typeName.trimmed(), profile().table, QStringLiteral("gt_name"));
}

// --- customers -------------------------------------------------------------------------------------

const QList<CodeReference> &CustomerLogic::documentReferences()
{
    // One row in any of these tables with the customer's code in kh_sn is enough to refuse the
    // deletion.
    static const QList<CodeReference> refs{{QStringLiteral("jxc_lsxsd"), QStringLiteral("kh_sn")},
                                           {QStringLiteral("jxc_xsthd"), QStringLiteral("kh_sn")},
                                           {QStringLiteral("jxc_plan"), QStringLiteral("kh_sn")}};
    return refs;
}

// Stricter than for suppliers: a customer added with an opening of 100 has a registration and is
// refused from then on, while one added with 0 has none and can be deleted until something else is
// booked.
bool CustomerLogic::hasBusiness(const QString &sn) const
{
    if (isReferenced(documentReferences(), sn))
        return true;
    const PartnerProfile &s = profile();
    // Every registration counts, the customer's own opening included; so does
    // every ledger row but one of the text "期初金额", which nothing writes.
    if (!db::getSqlValue(QStringLiteral("select 1 from jxc_ysyfk_dj where k_type=? and k_ghskh=? limit 1"),
                         {s.ledgerKind, sn})
             .isEmpty())
        return true;
    if (!db::getSqlValue(QStringLiteral("select 1 from jxc_ysyfk where k_type=? and k_ghskh=? and "
                                        "coalesce(k_djtxt,'')<>'期初金额' limit 1"),
                         {s.ledgerKind, sn})
             .isEmpty())
        return true;
    return hasGoodsLedgerRows(s, sn);
}

// Adds the jxc_khbj rows, which are keyed by the customer code alone, to the ledger rows that the
// base method deletes.
void CustomerLogic::deleteDependants(const QString &sn) const
{
    PartnerLogic::deleteDependants(sn);
    db::execSql(QStringLiteral("delete from jxc_khbj where kh_sn=?"), {sn});
}

// Customers store the type's code along with its name. The code is what the list query joins on,
// so it has to exist in jxc_khtype for the customer to be listed.
void CustomerLogic::typeValues(const PartnerInput &input, QStringList *columns, QVariantList *values) const
{
    *columns << QStringLiteral("kt_sn") << QStringLiteral("kt_name");
    *values << input.typeCode << input.typeName;
}

} // namespace jxc::masterdata

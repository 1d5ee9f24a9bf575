#include "accounts/statbase.h"


#include "core/base/context.h"
#include "core/base/rights.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/statementcache.h"
#include "core/db/transaction.h"
#include "core/db/worktable.h"
#include "docframe/docprint.h"
#include "docframe/docsql.h"
#include "report/printdata.h"
#include "ui/datepresets.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <utility>


namespace jxc::accounts {

namespace {

// The share of the ledger's days from which a period reads by a scan.
constexpr double kScanShare = 0.5;

// " and <alias>.gl_flag in (?,...)" for `kinds` ('' for none), with the
// place markers only: the caller binds the kinds after what comes before.
QString kindsCondition(const QString &alias, const QStringList &kinds)
{
    if (kinds.isEmpty())
        return QString();
    QStringList marks;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral(" and %1.gl_flag in (%2)").arg(alias, marks.join(QLatin1Char(',')));
}

} // namespace

QString departmentPickCode(const QString &deSn) { return QStringLiteral("d") + deSn; }

bool isDepartmentPick(const QString &code) { return code.startsWith(QLatin1Char('d'), Qt::CaseInsensitive); }

QString ledgerPartnerCode(const QString &pickCode) { return isDepartmentPick(pickCode) ? pickCode.mid(1) : pickCode; }

AccountSql partnerPickerSql(const PartnerSide &side, bool withDepartments)
{
    AccountSql q;
    q.sql = QStringLiteral("select %1,%2,%3,%4,%5,%6 from %7 where %8=0")
                .arg(side.code, side.name, side.tele, side.address, side.contact, side.jm, side.table, side.forbid);
    if (withDepartments)
        q.sql += QStringLiteral(" union all select 'd'||de_sn,de_name,'','','','' from jxc_dept");
    q.sql += QStringLiteral(" order by 1");
    return q;
}

QString ledgerDateRangeSql()
{
    // Both ends come from the date index, one seek each: SQLite seeks an
    // index end only for a lone min() or max(); with both in one select it
    // reads every entry of the index.
    return QStringLiteral("select (select min(gl_kdrq) from jxc_goodslist),(select max(gl_kdrq) from jxc_goodslist)");
}

namespace {

// The ledger's first and last date; none for an empty ledger (or dates
// that are not dates).
using DateRange = std::optional<std::pair<QDate, QDate>>;

// The range a search read (SearchLedgerDates), on the connection named.
struct SearchRange {
    int depth = 0;  // the SearchLedgerDates alive on the thread
    bool read = false;
    QString connection;
    DateRange range;
};
thread_local SearchRange t_search;

DateRange readLedgerDateRange()
{
    const QSqlDatabase database = db::conn();
    if (t_search.read && t_search.connection == database.connectionName())
        return t_search.range;
    // The statement is kept prepared on the connection from one search to
    // the next. Its two seeks run the same under any planner setting: a
    // server scope's put-back left pending by the last search stays pending
    // (the search's own scope then sets nothing again).
    DateRange range;
    {
        db::StatementCache cache(database);
        const db::SettingsIndifferentReads seeks(database);
        db::StatementCache::Rows q = cache.read(ledgerDateRangeSql());
        if (q.next() && !q.isNull(0)) {
            const QDate first = QDate::fromString(q.text(0).left(10), Qt::ISODate);
            const QDate last = QDate::fromString(q.text(1).left(10), Qt::ISODate);
            if (first.isValid() && last.isValid() && first <= last)
                range = std::make_pair(first, last);
        }
    }
    if (t_search.depth > 0) {
        t_search.read = true;
        t_search.connection = database.connectionName();
        t_search.range = range;
    }
    return range;
}

} // namespace

SearchLedgerDates::SearchLedgerDates()
{
    if (t_search.depth++ == 0)
        t_search.read = false;
}

SearchLedgerDates::~SearchLedgerDates()
{
    if (--t_search.depth == 0) {
        t_search.read = false;
        t_search.range.reset();
    }
}

bool periodReadsByScan(const QDate &from, const QDate &to)
{
    // A period that ends before it starts covers nothing, whatever the
    // ledger's dates.
    if (from.isValid() && to.isValid() && to < from)
        return false;
    const DateRange range = readLedgerDateRange();
    if (!range)
        return false;
    const auto [first, last] = *range;
    const QDate a = std::max(from, first);
    const QDate b = std::min(to, last);
    if (b < a)
        return false;
    // The share of the ledger's days the period covers; past about half, the
    // index walk reads each row by a lookup of its own and loses to the scan.
    const double span = double(first.daysTo(last) + 1);
    return double(a.daysTo(b) + 1) / span >= kScanShare;
}

bool periodCoversLedger(const QDate &from, const QDate &to)
{
    const DateRange range = readLedgerDateRange();
    return range && from.isValid() && to.isValid() && from <= range->first && to >= range->second;
}

QString shortPeriodCondition(bool byScan)
{
    return byScan ? QString() : QStringLiteral(" and ") + db::serialReadCondition(db::conn());
}

QString ledgerDateColumn(const QString &alias, bool byScan)
{
    return (byScan ? QStringLiteral("+") : QString()) + alias + QStringLiteral(".gl_kdrq");
}

QString ledgerDateColumn(const QString &alias, const QDate &from, const QDate &to)
{
    return ledgerDateColumn(alias, periodReadsByScan(from, to));
}

QString periodRowsCondition(const QString &alias, const QDate &from, const QDate &to, const QStringList &kinds,
                            QVariantList &binds)
{
    return periodRowsCondition(alias, from, to, kinds, binds, periodReadsByScan(from, to));
}

QString periodRowsCondition(const QString &alias, const QDate &from, const QDate &to, const QStringList &kinds,
                            QVariantList &binds, bool byScan)
{
    binds << periodStartText(from) << periodEndText(to) << QVariantList(kinds.cbegin(), kinds.cend());
    // A period over most of the ledger reads its rows in one scan: the same
    // rows as the id list, without building it.
    if (byScan)
        return QStringLiteral(" and +%1.gl_kdrq>=? and +%1.gl_kdrq<=?").arg(alias) + kindsCondition(alias, kinds);
    return db::indexedRowsCondition(db::conn(), QStringLiteral("jxc_goodslist"), alias,
                                    QStringLiteral("%1.gl_kdrq>=? and %1.gl_kdrq<=?") + kindsCondition(QStringLiteral("%1"), kinds))
        + shortPeriodCondition(false);
}

QString periodRangeCondition(const QString &alias, const QDate &from, const QDate &to, const QStringList &kinds,
                             QVariantList &binds)
{
    binds << periodStartText(from) << periodEndText(to) << QVariantList(kinds.cbegin(), kinds.cend());
    return QStringLiteral(" and %1.gl_kdrq>=? and %1.gl_kdrq<=?").arg(alias) + kindsCondition(alias, kinds)
        + shortPeriodCondition(false);
}

QStringList pickedKinds(const PartnerKinds &kinds, const QString &pickCode)
{
    if (pickCode.isEmpty())
        return kinds.all();
    return isDepartmentPick(pickCode) ? kinds.departmentKinds : kinds.partnerKinds;
}

QString pickedPartnerCondition(const QString &alias, const QString &pickCode, QVariantList &binds)
{
    if (pickCode.isEmpty())
        return QString();
    binds << ledgerPartnerCode(pickCode);
    return QStringLiteral(" and %1.ghs_sn=?").arg(alias);
}

QString keyCondition(const QList<KeyColumn> &columns, const QString &key, QVariantList &binds)
{
    const QString k = key.trimmed();
    if (k.isEmpty() || columns.isEmpty())
        return QString();
    QStringList parts;
    for (const KeyColumn &c : columns) {
        parts << likeClause(c.column);
        binds << likePattern(k, c.storedAs);
    }
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString partnerCondition(const QString &alias, const PartnerKinds &kinds, const QString &pickCode, QVariantList &binds)
{
    const QStringList flags = pickedKinds(kinds, pickCode);
    QStringList marks;
    for (const QString &f : flags) {
        marks << QStringLiteral("?");
        binds << f;
    }
    return QStringLiteral(" and %1.gl_flag in (%2)").arg(alias, marks.join(QLatin1Char(',')))
           + pickedPartnerCondition(alias, pickCode, binds);
}

QString bindingCondition(const QString &ckxxAlias, QVariantList &binds)
{
    return docframe::warehouseBinding(ckxxAlias, binds);
}

QString warehouseCondition(const QString &alias, const std::optional<QString> &warehouse, QVariantList &binds)
{
    if (!warehouse || warehouse->isEmpty() || *warehouse == kAllWarehouses)
        return QString();
    binds << *warehouse;
    return QStringLiteral(" and %1.ck_sn=?").arg(alias);
}

bool listsNothing(const StatCriteria &c) { return c.warehouse && c.warehouse->isEmpty(); }

namespace {

SourcePreview previewRow(const char *prefix, const char *printKind, const char *styleParam, const char *linesCode,
                         QString LoginContext::*templateName, const char *key)
{
    return {QString::fromLatin1(prefix), QString::fromLatin1(printKind), QString::fromLatin1(styleParam),
            QString::fromLatin1(linesCode), [templateName] { return ctx().*templateName; }, QString::fromLatin1(key)};
}

} // namespace

const SourcePreview *sourcePreview(const QString &prefix)
{
    static const QList<SourcePreview> rows{
        previewRow("CJ", "cgjh", "cs_cs011", "CJ", &LoginContext::gTemplateCgjh, "cgjh"),
        previewRow("CT", "", "", "CT", &LoginContext::gTemplateCgth, "cgth"),
        previewRow("XS", "spxs", "cs_cs010", "XS", &LoginContext::gTemplateSpxs, "spxs"),
        previewRow("XT", "", "", "XT", &LoginContext::gTemplateXsth, "xsth"),
        previewRow("SC", "", "", "SC", &LoginContext::gTemplateScrkd, "SC"),
        previewRow("ST", "", "", "SC", &LoginContext::gTemplateSctkd, "SC"),
        previewRow("LY", "", "", "LY", &LoginContext::gTemplateBmlyd, "LY"),
        previewRow("LT", "", "", "LY", &LoginContext::gTemplateBmthd, "LY"),
    };
    return findSourcePreview(rows, prefix);
}

const SourcePreview *findSourcePreview(const QList<SourcePreview> &previews, const QString &number)
{
    const QString prefix = number.left(2).toUpper();
    if (prefix.size() < 2)
        return nullptr;
    for (const SourcePreview &p : previews)
        if (p.prefix == prefix)
            return &p;
    return nullptr;
}

report::Report sourcePreviewReport(const SourcePreview &preview, const QString &number, const StylePicker &pickStyle)
{
    LoginContext &c = ctx();
    if (!preview.printKind.isEmpty()) {
        if (!preview.styleParam.isEmpty() && c.isOn(preview.styleParam) && pickStyle) {
            c.gPrintKind = preview.printKind;
            pickStyle(preview.printKind);
            c.gPrintKind.clear();
        }
        // Never the template with prices the operator may not see.
        docframe::printStyleFor(preview.printKind);
    }
    report::Report r;
    // The print is logged first: the lines and the header's figures then
    // read one state of the books (a snapshot writes nothing).
    writeLog(report::printLogText(preview.linesCode));
    const ReadSnapshot snapshot;
    const report::ReportDataset lines = report::printLines(number, preview.linesCode, false);
    r.load(report::reportTemplatePath(preview.templateFile ? preview.templateFile() : QString()));
    r.setDataset(report::kDocumentDataset, lines);
    report::setPrintVariables(r, number, preview.variablesKey);
    return r;
}

} // namespace jxc::accounts

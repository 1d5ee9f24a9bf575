/*
 * Reads and writes the company row and runs the chosen clean-up for the wizard, answering with a
 * bool whether it may go on. Both company methods work on the row with the lowest id, so what is
 * loaded is also what gets updated.
 */
#include "admin/wizardlogic.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/sets/cleanup.h"
#include "core/sets/desks.h"

namespace jxc::admin {

// With no row the four texts stay empty.
CompanyNames WizardLogic::loadCompany()
{
    CompanyNames names;
    QSqlQuery q = db::run(QStringLiteral("select c_name,c_jc,c_tele,c_address from jxc_company order by id limit 1"));
    if (q.next()) {
        names.name = db::fieldText(q, 0);
        names.shortName = db::fieldText(q, 1);
        names.tele = db::fieldText(q, 2);
        names.address = db::fieldText(q, 3);
    }
    return names;
}

bool WizardLogic::saveCompany(const CompanyNames &names)
{
    if (names.name.trimmed().isEmpty())
        return false;
    const QVariantList values{names.name.trimmed(), names.shortName.trimmed(), names.tele.trimmed(),
                              names.address.trimmed()};
    Transaction tx;
    const QString id = db::getSqlValue(QStringLiteral("select min(id) from jxc_company"));
    // No lowest id means an empty table, so the first row is inserted; otherwise the row with that
    // id is updated. The lookup and the write share one transaction.
    if (id.isEmpty()) {
        db::execSql(QStringLiteral("insert into jxc_company (c_sn,c_name,c_jc,c_tele,c_address) values (?,?,?,?,?)"),
                    QVariantList{QStringLiteral("100001")} + values);
    } else {
        // The placeholders are filled by position: four texts first, the id last. In the insert
        // above the serial text comes first instead.
        db::execSql(QStringLiteral("update jxc_company set c_name=?,c_jc=?,c_tele=?,c_address=? where id=?"),
                    values + QVariantList{id.toLongLong()});
    }
    tx.commit();
    return true;
}

bool WizardLogic::cleanupStep(WizardCleanup choice)
{
    // Skip is settled here with its own question, before the set is claimed, because it changes no
    // data.
    switch (choice) {
    case WizardCleanup::Skip:
        return prompt().question(kWizardSkipQuestion);
    case WizardCleanup::DeleteAll:
    case WizardCleanup::KeepGoodsAndOperators:
    case WizardCleanup::KeepPartners:
        break;
    }
    // On a server set: only while no other desk works in it, held alone.
    const SetAlone alone(db::conn());
    // Tested before the question, so nobody confirms a clean-up that cannot start. The object
    // stays in scope until the function returns, past the clean-up.
    if (!alone.grantedOrSay())
        return false;
    if (!prompt().question(kWizardCleanupQuestion))
        return false;
    try {
        switch (choice) {
        case WizardCleanup::DeleteAll:
            runCleanup(CleanupChoice::DeleteAll);
            break;
        case WizardCleanup::KeepGoodsAndOperators:
            runCleanup(CleanupChoice::KeepGoodsAndOperators);
            break;
        case WizardCleanup::KeepPartners:
            runCleanup(CleanupChoice::KeepBasicInfo);
            break;
        // Skip has already returned above; the case keeps the switch complete.
        case WizardCleanup::Skip:
            break;
        }
    } catch (const OperationCancelled &) {
        // Rolled back whole: the wizard stays at this step.
        prompt().information(kOperationCancelledText);
        return false;
    }
    return true;
}

} // namespace jxc::admin

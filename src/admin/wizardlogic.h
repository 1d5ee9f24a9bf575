// The getting-started wizard's logic without widgets: the firm's name block
// of page 2 and the clean-up of page 3.
#pragma once

#include <QString>

namespace jxc::admin {

inline const QString kWizardCleanupQuestion = QStringLiteral("您确定要进行数据清理操做吗？");
inline const QString kWizardSkipQuestion = QStringLiteral("您确定不清除任何数据，准备进行下一步吗？");

struct CompanyNames {
    QString name;      // c_name, "公司全名："
    QString shortName; // c_jc, "公司简称："
    QString tele;      // c_tele, "联系电话："
    QString address;   // c_address, "联系地址："
};

// The four choices of page 3, in their order on the page.
enum class WizardCleanup {
    DeleteAll,              // createAllTables
    KeepGoodsAndOperators,  // clearPartnerData
    KeepPartners,           // clearBusinessData
    Skip,                   // nothing
};

class WizardLogic {
public:
    // The first row of jxc_company.
    static CompanyNames loadCompany();
    // Page 2's "下一步": nothing when the trimmed full name is empty (false);
    // otherwise the first company row takes the four trimmed texts as typed.
    static bool saveCompany(const CompanyNames &names);
    // Page 3's "下一步": asks the question of the choice; on yes runs the
    // clean-up (one transaction). True when the wizard goes on to page 4.
    static bool cleanupStep(WizardCleanup choice);
};

} // namespace jxc::admin

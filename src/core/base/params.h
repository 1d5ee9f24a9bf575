// System parameters: the loader that copies jxc_company,
// jxc_xtcs and jxc_backup into the login context, the rights flags and the
// print template names, and the yes/no test of a parameter text.
// The parameter window (TF_Xtcs) is not here.
#pragma once

#include <QString>
#include <QStringList>

namespace jxc {

// false for '', "0" and "False" (exact letter case); true for any other text.
bool isParamOn(const QString &text);
// The looser test of some windows: false only for "0" and "False".
bool isParamNotOff(const QString &text);

// Refreshes every value in ctx(), in the designed order:
// company block, parameters (guarded), rights flags, template names (and
// cs_jews "2" when empty), backup settings. A missing jxc_company or
// jxc_backup table throws DbError (the application's error handler shows it);
// a missing jxc_xtcs column ends the parameter block silently, leaving the
// values of that column and the ones after it as they were.
void loadParameters();

// The steps of loadParameters, for callers that need only one of them.
void loadCompanyBlock();      // step 1
void loadSystemParameters();  // step 2 (the guarded block)
void loadRightsFlags();       // step 3 (hasRight)
void setTemplateNames();      // step 4 (also sets cs_jews to "2" when empty)
void loadBackupSettings();    // step 5

// The jxc_xtcs columns that loadParameters copies, in the designed order
// (the designed table; cs_employdate is not among them).
const QStringList &parameterColumns();

} // namespace jxc

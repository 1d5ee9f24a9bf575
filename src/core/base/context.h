// The login context and the hand-over values between windows: one object
// shared program-wide, reached through ctx().
//
// It holds what the design keeps in program-wide values:
// - the login values (set by the login dialog),
// - one text per column of the system parameters (jxc_xtcs), by column name,
// with typed accessors for the ones read everywhere,
// - the company block, the backup settings, the three rights flags and the
// print template names (set by loadParameters, params.h),
// - the hand-over texts between windows.
// Everything lives on the user-interface thread; nothing here is locked.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace jxc {

class LoginContext {
public:
    // --- login values -----------------------------------------
    QString gAdminName;   // a_name of the logged-in operator
    QString gAdminSn;     // a_sn (six-digit operator code)
    QString gRoleSn;      // r_sn (role code)
    QString gZtDbName;    // zt_dbname: the account set's database file under data/
    QString gZtName;      // zt_name: the account set's name
    QString gLocalIp;     // the workstation's local IP address, taken at login

    // --- system parameters ------------------------------------
    // The text of a parameter column ("cs_xsws", case-insensitive); yes/no
    // columns read "True"/"False", integers their digits; '' when not loaded.
    QString param(const QString &column) const;
    // Sets one parameter text (loadParameters, tests). Setting cs_xsws or
    // cs_cbjs also sets the integer read by xsws()/cbjs().
    void setParam(const QString &column, const QString &text);
    // Clears every parameter value (texts and the two integers).
    void clearParams();
    bool hasParam(const QString &column) const;
    QStringList paramColumns() const;  // the columns holding a value (lower case)

    // isParamOn(param(column)): false for '', "0" and "False".
    bool isOn(const QString &column) const;
    // The looser test of some windows: on unless "0" or "False" ('' is on).
    bool isNotOff(const QString &column) const;
    // param(column) as an integer; `fallback` when empty or not a number.
    int paramInt(const QString &column, int fallback = 0) const;

    // Typed accessors of the parameters every subsystem reads.
    int xsws() const { return m_xsws; }   // gCsXsws: decimals of amounts and prices (0-6)
    int cbjs() const { return m_cbjs; }   // gCsCbjs: decimals of quantities (0-6)
    void setXsws(int decimals);            // also sets param("cs_xsws")
    void setCbjs(int decimals);            // also sets param("cs_cbjs")
    int jews() const;                      // gCsJews as integer: decimals of rounded totals
    bool zjews() const;                    // gCsZjews: document totals are rounded to jews()
    bool noCurrencySign() const;           // gCsCs003: amounts shown without "￥"
    bool allowNegativeStock() const;       // gCsKc: outbound documents may go below zero
    bool auditOnSave() const;              // gCsShdj: documents audited when saved
    bool fixedCostPrice() const;           // gCsCs009: fixed cost price (the average cost)
    bool gradedPrices() const;             // gCsCs013: customer price levels 1-5 in use
    QString cgdj() const { return param(QStringLiteral("cs_cgdj")); }   // 0/1/2 purchase price default
    QString xsdj() const { return param(QStringLiteral("cs_xsdj")); }   // 0/1 selling price default
    QString dbdj() const { return param(QStringLiteral("cs_dbdj")); }   // 0/1/2 transfer price
    QString xsjgts() const { return param(QStringLiteral("cs_xsjgts")); } // 0/1 payment difference
    QString cgyh() const { return param(QStringLiteral("cs_cgyh")); }   // "1": operators bound to warehouses
    QString merchantId() const { return param(QStringLiteral("cs_mchid")); }
    QString merchantKey() const { return param(QStringLiteral("cs_key")); }

    // --- company block (jxc_company) ---------------------------------------
    QString gCompanyName;     // c_name
    QString gCompanyTele;     // c_tele
    QString gCompanyAddress;  // c_address
    QString gCompanyJc;       // c_jc

    // --- backup settings (jxc_backup) --------------------------------------
    int gBackSj = 0;          // back_sj: automatic backup interval in hours
    QString gBackAuto;        // back_auto: "1" when on ("True" read), else the text read
    QString gBackExit;        // back_exit: likewise

    // --- rights flags of the logged-in operator (fixed at each load) -------
    bool gShowCostPrice = false;  // qtcz 13
    bool gShowSalePrice = false;  // qtcz 14
    bool gEditSaleCost = false;   // xsgl 16

    // --- print template names (file names under report/) ------------------
    QString gTemplateCgjh;
    QString gTemplateCgth;
    QString gTemplateBmlyd;
    QString gTemplateBmthd;
    QString gTemplateScrkd;
    QString gTemplateSctkd;
    QString gTemplateSpxs;
    QString gTemplateXsth;
    QString gTemplateKcdbd;

    // --- hand-over values between windows (empty when not in use) ----------
    QString gSeleMode;       // dialog mode ("<doc>_add", "<doc>_modi", "hb",...)
    QString gSeleKey;        // key of the row handed to a dialog
    QString gSeleValue;      // value handed back
    QString gAddMode;        // the kind of caller of an editor
    QString gListCaller;     // tag of the window that opened a list or picker
    QString gSubTag;         // secondary tag (pasted goods id, "kcpd" run)
    QString gPicName;        // a picture's name handed to the picture windows
    QString gHandBack;       // a value handed back (stored picture path,...)
    QString gLayoutEditing;  // "1" while a grid layout is being defined
    QString gUnChkResult;    // "ok" when a cancel of an audit went through
    QString gDocFirstShow;   // first showing of a trade window
    QString gZdthDjh;        // number of a whole-document return
    QString gPrintKind;      // the print-style choice
    QString gKhSn;           // the customer whose prices are shown
    QString gDateCaller;     // the window whose change-date dialog is open
    QString gPayDjh;         // the sale a scan-code payment is taken for
    QString gJxcmxGsn;       // the goods the ledger detail is opened for

    // Back to the state before the first login (everything empty, the
    // integers 0, the flags false). For tests and for a fresh login.
    void reset();

private:
    QHash<QString, QString> m_params;  // lower-case column name -> text
    int m_xsws = 0;
    int m_cbjs = 0;
};

// The one program-wide context.
LoginContext &ctx();

} // namespace jxc

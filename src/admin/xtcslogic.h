// The system parameter window's logic without widgets: the controls of the
// tab "系统参数" with their columns, reading the company block and the
// parameter row, saving both in one transaction and restoring the default
// parameter row.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace jxc::admin {

enum class ParamKind {
    Check,     // yes/no check box
    Radio,     // yes/no radio button (cs_spbh / cs_pyjm form one pair)
    List,      // fixed list; the item index is stored
    Digits,    // a number of decimal places, 0 to 6
    Discount,  // the lowest sales discount, two decimals
    Text,      // a short text (merchant ID and key, gateway host, CA file)
    Millis,    // a time-out in milliseconds
};

struct ParamControl {
    QString column;   // cs_... (also the control's object name)
    ParamKind kind = ParamKind::Check;
    QString caption;  // the caption beside the control
    QStringList items;  // List: the items in stored order
    QString suffix;   // text after the control ("平衡", "位小数，单价位数不变")
    QString group;    // the group box it sits in
    int maxLength = 0;  // Text: the longest text kept
};

// Every control of the tab "系统参数", grouped, in display order.
const QList<ParamControl> &xtcsControls();
const ParamControl *xtcsControl(const QString &column);

// The gateway time-outs: 90 s unless set, kept between 0.1 s and 10 min.
inline constexpr int kDefaultMillis = 90000;
inline constexpr int kMinMillis = 100;
inline constexpr int kMaxMillis = 600000;

inline const QString kWxzfGroup = QStringLiteral("微信支付宝参数");
inline const QString kCompanyRequiredText = QStringLiteral("公司信息必须填写！");
inline const QString kRestoreQuestion = QStringLiteral("您的操作要恢复系统默认设置，确认吗？");
inline const QString kRestoredText = QStringLiteral("默认系统设置已恢复！");

struct CompanyBlock {
    QString name;      // c_name, "公司全名："
    QString shortName; // c_jc, "公司简名："
    QString tele;      // c_tele, "联系电话："
    QString address;   // c_address, "联系地址："
};

// What the window shows and saves. Parameter values by column: bool for
// Check and Radio, int for List, Digits and Millis, double for Discount, QString
// for Text.
struct XtcsValues {
    CompanyBlock company;
    QHash<QString, QVariant> params;
    QString employDate;  // cs_employdate, written back unchanged
};

class XtcsLogic {
public:
    // The company block (first row of jxc_company) and the parameter row.
    XtcsValues load() const;

    // Saves: the company names must not be empty (else kCompanyRequiredText
    // and false); the company row is updated (texts trimmed, made SQL-safe
    // and cut to 32, 16 and 100 characters, the telephone uncut) and the
    // parameter row replaced (delete, then one new row with cs_employdate
    // and every control's column), all in one transaction.
    bool save(const XtcsValues &values) const;

    // Asks kRestoreQuestion; on yes re-creates jxc_xtcs with its default row
    // and writes `employDate` back into it, in one transaction (the company
    // block is not touched). True when restored.
    bool restoreDefaults(const QString &employDate) const;
    // After the window shows the defaults: loadParameters, then kRestoredText.
    void announceRestored() const;
};

} // namespace jxc::admin

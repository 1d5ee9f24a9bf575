// Operators (jxc_admin): what the operator list and its add and modify
// dialogs read, check and write, and the list's copy buffer.
//
// Names are trimmed and stored in their converted form (makeSqlSafeValue),
// so the uniqueness tests compare converted names. Passwords are stored as
// salted hashes of the trimmed typed text (core/password.h) and checked only
// through checkOperatorPassword; no window ever shows a stored password.
#pragma once

#include "core/base/lookups.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace jxc::admin {

inline const QString kBuiltInOperatorSn = QStringLiteral("100001");
inline const QString kCopyPrefix = QStringLiteral("复制 ");

// What the add and modify dialogs hand over.
struct OperatorInput {
    QString name;
    QString roleSn;
    QString password;   // "用户密码："
    QString password2;  // "再次输入密码："
    double zreoje = 0;  // "抹零金额："
};

// An operator row as the modify dialog shows it (never the password).
struct OperatorRecord {
    qint64 id = 0;
    QString sn;
    QString name;
    QString roleSn;
    double zreoje = 0;
};

class OperatorLogic {
public:
    // The list's select (operators with their role's name, by id). A non-empty
    // key keeps the rows whose name or code contains it; names are compared
    // in their stored form. `binds` receives the values to bind.
    static QString listSql(const QString &key, QVariantList *binds);

    // The roles of the dialogs' role list, by id: (r_name, r_sn).
    static ComboItems roleItems();

    std::optional<OperatorRecord> record(qint64 id) const;

    // saveValue of "增加操作员": the checks (each refusal told to the
    // operator), then the new row with the next code. The new id, or 0 when
    // refused.
    qint64 addOperator(const OperatorInput &input);

    // saveValue of "修改操作员" for the row `id`: the same checks (the name
    // may stay its own); an empty password field keeps the stored password;
    // the role of the built-in operator never changes. A renamed operator is
    // renamed in the warehouses' operator lists and keeps its skin. When the
    // row is the logged-in operator, the login values follow the new name
    // and role. True when saved.
    bool modifyOperator(qint64 id, const OperatorInput &input);

    // "删除" for the row `id`: refused for an operator with purchase receipts
    // or sales, for the built-in operator and for the logged-in operator;
    // otherwise asks and deletes on yes, taking the operator's code and name
    // off the warehouses' operator lists. True when deleted.
    bool deleteOperator(qint64 id);

    // "复制操作员(&Y)": fills the copy buffer from the row `id`.
    void copyOperator(qint64 id);
    // The state of "粘贴操作员(&Z)".
    bool canPaste() const { return m_copied; }
    // Cleared each time the list window is activated.
    void clearCopy();
    // "粘贴操作员(&Z)": a new operator "复制 <name><new code>" with the copied
    // role, stored password and rounding amount. The new id (0 when the
    // buffer is empty).
    qint64 pasteOperator();

    // The warehouse operator list `list` ("A,AB,") with every entry equal to
    // `oldName` (letter case ignored, as names compare) replaced by `newName`.
    static QString renameInList(const QString &list, const QString &oldName, const QString &newName);
    // The same list without the entries equal to `entry`.
    static QString removeFromList(const QString &list, const QString &entry, Qt::CaseSensitivity cs);

private:
    bool checkInput(const OperatorInput &input, const QString &storedName, qint64 ownId) const;

    bool m_copied = false;
    QString m_copyName;  // already prefixed with kCopyPrefix
    QString m_copyRoleSn;
    QString m_copyPwd;   // the stored form
    double m_copyZreoje = 0;
};

} // namespace jxc::admin

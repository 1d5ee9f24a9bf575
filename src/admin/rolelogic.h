// Roles (jxc_role): the right items that the role editor offers, and what
// the role list and the role editor read, check and write.
//
// A role holds seven right strings, one per group column; right n of a group
// is granted when character n of its string is "1" (core/rights.h). The
// editor offers each group's items in order and writes each string with
// exactly one character per item. The built-in role "100001" (系统管理员)
// carries longer strings from its seed rows and is never edited here, so it
// keeps the rights that no item offers (tjgl 9, the payment-record query).
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace jxc::admin {

inline const QString kBuiltInRoleSn = QStringLiteral("100001");

// One top item of the editor's check tree: the group's column in jxc_role,
// the caption and the items, position 1 first.
struct RightGroupDef {
    QString column;
    QString caption;
    QStringList items;
};

// The seven groups in the editor's order: cggl, xsgl, kcgl, tjgl, wlzk,
// rcgl, qtcz (17, 18, 13, 8, 11, 4 and 17 items).
const QList<RightGroupDef> &roleEditorGroups();
// The group of a column; nullptr for a column that is not a right group.
const RightGroupDef *roleEditorGroup(const QString &column);

// A right string from the ticks of a group's items: "1" for a ticked item,
// "0" otherwise, one character per item.
QString rightString(const QList<bool> &ticks);

enum class RoleEditMode { Add, Modify };
// gSeleMode as TF_Role hands it over ("add" / "modi"); nothing for other texts.
std::optional<RoleEditMode> roleEditModeFromText(const QString &text);

// A role row as the editor shows it.
struct RoleRecord {
    qint64 id = 0;
    QString sn;
    QString name;
    QHash<QString, QString> rights;  // group column -> right string as stored
};

class RoleLogic {
public:
    // The role list's select.
    static QString listSql();

    // The row with that id; nothing when it is gone.
    std::optional<RoleRecord> role(qint64 id) const;

    // "修改" of the role list: the built-in role is refused ("系统管理员不能修改！").
    bool mayModify(const QString &roleSn) const;

    // "删除" of the role list: refused while an operator has the role and for
    // the built-in role; otherwise asks and deletes on yes. True when deleted.
    bool deleteRole(qint64 id);

    // OK of the editor. `rights` maps every group column to the string built
    // from its items (exactly one "0"/"1" per item; anything else is a fault
    // of the caller and throws AppError). The name is trimmed and stored in
    // its converted form (makeSqlSafeValue); it must not be empty and no
    // other role may carry it. Add appends a role with the next code; Modify
    // edits the role `id`. Returns the role's id, or 0 when refused (the
    // operator was told why).
    qint64 saveRole(RoleEditMode mode, qint64 id, const QString &name, const QHash<QString, QString> &rights);
};

} // namespace jxc::admin

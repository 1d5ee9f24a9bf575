/*
 * Holds the table of rights and the reading, checking and writing of roles in jxc_role. Each group
 * of the table names a column, whose string has one '0' or '1' per item in the table's order. The
 * editor builds its tree from the same table, and role() and saveRole() loop over it too, so all
 * of them agree on columns and lengths. Refusals the operator can act on are shown as messages,
 * while malformed rights and forbidden or vanished roles throw AppError.
 */
#include "admin/rolelogic.h"

#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

#include <algorithm>

namespace jxc::admin {

namespace {

QStringList utf8List(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

void refuse(const QString &text) { prompt().information(text, kTitleSystem, PromptIcon::Information); }

} // namespace

const QList<RightGroupDef> &roleEditorGroups()
{
    // Item order is the meaning of the stored digits: for "rcgl", "1010" grants 产品加工 and 生产计划.
    // Inserting or moving an item would shift the rights of roles already saved, and adding one
    // changes the length saveRole() demands. The column names also go straight into its SQL.
    static const QList<RightGroupDef> groups = {
        {QStringLiteral("cggl"), QStringLiteral("入库管理"),
         utf8List({"采购入库录入", "采购入库审核", "采购退货录入", "采购退货审核", "生产入库录入", "生产入库审核",
                   "次品返工录入", "次品返工审核", "入库统计", "退货统计", "商品库存查询", "采购入库取消审核",
                   "采购退货取消审核", "生产入库取消审核", "次品返工取消审核", "允许在采购进货待审核界面添加商品",
                   "允许删除采购进货待审核单据"})},
        {QStringLiteral("xsgl"), QStringLiteral("出库管理"),
         utf8List({"商品销售录入", "商品销售审核", "顾客退货录入", "顾客退货审核", "部门领用录入", "部门领用审核",
                   "部门退回录入", "部门退回审核", "出库统计", "退库统计", "商品库存查询", "商品销售取消审核",
                   "顾客退货取消审核", "部门领用取消审核", "部门退回取消审核", "允许修改销售成本价",
                   "允许在商品销售待审核界面添加商品", "允许删除商品销售待审核单据"})},
        {QStringLiteral("kcgl"), QStringLiteral("库存管理"),
         utf8List({"库存盘点录入", "库存盘点审核", "商品库存查询", "库存报警", "库存调拨", "库存调拨审核",
                   "库存报损报溢", "报损报溢审核", "库存调拨取消审核", "库存盘点取消审核", "报损报溢取消审核",
                   "库存核对", "修改商品均价"})},
        // Position 9 (the payment-record query) has no item.
        {QStringLiteral("tjgl"), QStringLiteral("统计报表"),
         utf8List({"进销存明细表", "进销存汇总表", "收货对帐单", "发货对帐单", "发货成本统计", "销售毛利统计",
                   "商品库存查询", "业务员销售统计"})},
        {QStringLiteral("wlzk"), QStringLiteral("往来帐款"),
         utf8List({"应收登记", "收款登记", "应收帐表", "应付登记", "付款登记", "应付帐表", "应收登记审核",
                   "收款登记审核", "应付登记审核", "付款登记审核", "商品库存查询"})},
        {QStringLiteral("rcgl"), QStringLiteral("生产加工"), utf8List({"产品加工", "产品查询", "生产计划", "计划查询"})},
        {QStringLiteral("qtcz"), QStringLiteral("其它操作"),
         utf8List({"商品管理", "供货商设置", "客户设置", "部门管理", "系统设置", "操作员设置", "角色管理", "帐套管理",
                   "报表设计", "备份/恢复数据库", "数据清理", "期初建账", "显示商品成本价", "显示商品销售价",
                   "仓库设置", "员工设置", "数据结算"})},
    };
    return groups;
}

// The pointer stays valid for the rest of the program, as it refers to the static table. The name
// is compared with case.
const RightGroupDef *roleEditorGroup(const QString &column)
{
    for (const RightGroupDef &g : roleEditorGroups()) {
        if (g.column == column)
            return &g;
    }
    return nullptr;
}

// One digit per tick in the same order: true, false, true becomes "101", and an empty list an
// empty string.
QString rightString(const QList<bool> &ticks)
{
    QString s;
    s.reserve(ticks.size());
    for (bool t : ticks)
        s += t ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

std::optional<RoleEditMode> roleEditModeFromText(const QString &text)
{
    if (text == QLatin1String("add"))
        return RoleEditMode::Add;
    if (text == QLatin1String("modi"))
        return RoleEditMode::Modify;
    // No mode is a result of its own here; the editor decides what to do without one.
    return std::nullopt;
}

// Ordering by id puts a newly added role at the end of the list.
QString RoleLogic::listSql() { return QStringLiteral("select * from jxc_role order by id"); }

std::optional<RoleRecord> RoleLogic::role(qint64 id) const
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_role where id=?"), {id});
    // An empty result means the role no longer exists, which is different from a role without
    // rights.
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap &row = rows.first();
    RoleRecord r;
    r.id = id;
    r.sn = db::valueText(row.value(QStringLiteral("r_sn")));
    r.name = db::valueText(row.value(QStringLiteral("r_name"))).trimmed();
    // The strings are passed on as stored, without the length check that saveRole() makes.
    for (const RightGroupDef &g : roleEditorGroups())
        r.rights.insert(g.column, db::valueText(row.value(g.column)));
    return r;
}

bool RoleLogic::mayModify(const QString &roleSn) const
{
    if (roleSn == kBuiltInRoleSn) {
        refuse(QStringLiteral("系统管理员不能修改！"));
        return false;
    }
    return true;
}

bool RoleLogic::deleteRole(qint64 id)
{
    const QString sn = db::getSqlValue(QStringLiteral("select r_sn from jxc_role where id=?"), {id});
    // Operators refer to a role by r_sn and not by id, so the number is fetched first. Both
    // refusals come before the question, so the operator confirms only a deletion that can go
    // ahead.
    if (!db::getSqlValue(QStringLiteral("select r_sn from jxc_admin where r_sn=? limit 1"), {sn}).isEmpty()) {
        refuse(QStringLiteral("该角色已在使用，不能删除！"));
        return false;
    }
    if (sn == kBuiltInRoleSn) {
        refuse(QStringLiteral("系统管理员不能删除！"));
        return false;
    }
    if (!prompt().question(QStringLiteral("您确定要删除选中的角色吗？"), kTitleQuestion, PromptIcon::Information))
        return false;
    db::execSql(QStringLiteral("delete from jxc_role where id=?"), {id});
    return true;
}

qint64 RoleLogic::saveRole(RoleEditMode mode, qint64 id, const QString &name, const QHash<QString, QString> &rights)
{
    // The strings come from the editor's tree: a wrong length or character
    // is a fault of the caller, never something to store.
    for (const RightGroupDef &g : roleEditorGroups()) {
        // A column missing from the hash yields an empty string and fails the length test. For
        // "rcgl" with four items, "1010" passes while "101" and "10a0" throw.
        const QString s = rights.value(g.column);
        const bool wellFormed = s.size() == g.items.size()
            && std::all_of(s.begin(), s.end(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('1'); });
        if (!wellFormed)
            throw AppError(QStringLiteral("权限串格式错误：%1=%2").arg(g.column, s));
    }

    // Cleaning comes before the tests, so the empty check and the search for duplicates see the
    // very text that will be stored.
    const QString stored = makeSqlSafeValue(name.trimmed());
    if (stored.isEmpty()) {
        refuse(QStringLiteral("角色名称必须填写！"));
        return 0;
    }
    // When modifying, the role's own row is left out; otherwise saving it under an unchanged name
    // would be refused.
    const QString taken = mode == RoleEditMode::Add
        ? db::getSqlValue(QStringLiteral("select r_name from jxc_role where r_name=? limit 1"), {stored})
        : db::getSqlValue(QStringLiteral("select r_name from jxc_role where r_name=? and id<>? limit 1"), {stored, id});
    if (!taken.isEmpty()) {
        refuse(QStringLiteral("角色名称已经存在，请重新输入！"));
        return 0;
    }

    QStringList columns;
    QVariantList values;
    // Names and values are gathered in one loop, so the nth value belongs to the nth column in
    // both statements below.
    for (const RightGroupDef &g : roleEditorGroups()) {
        columns.append(g.column);
        values.append(rights.value(g.column));
    }

    Transaction tx;
    if (mode == RoleEditMode::Add) {
        // The number is drawn inside the transaction that also inserts the row using it.
        const QString sn = getNextSn(QStringLiteral("jxc_role"), QStringLiteral("r_sn"));
        QVariantList binds{sn, stored};
        binds.append(values);
        // Column names cannot be bound, so they are put into the text from the fixed table. Seven
        // groups give seven extra ",?", making nine placeholders for the number, the name and
        // seven strings.
        const QSqlQuery q = db::run(QStringLiteral("insert into jxc_role (r_sn,r_name,%1) values (?,?%2)")
                                        .arg(columns.join(QLatin1Char(',')), QStringLiteral(",?").repeated(columns.size())),
                                    binds);
        id = db::lastInsertId(q);
    } else {
        // The built-in role is refused by the list before the editor opens;
        // the editor never rewrites it either.
        const QString sn = db::getSqlValue(QStringLiteral("select r_sn from jxc_role where id=?"), {id});
        if (sn.isEmpty())
            throw AppError(QStringLiteral("该角色已不存在！"));
        if (sn == kBuiltInRoleSn)
            throw AppError(QStringLiteral("系统管理员不能修改！"));
        // The binds must follow the placeholders: name first, then the right columns, and the id
        // last for the where clause.
        QStringList sets{QStringLiteral("r_name=?")};
        for (const QString &c : columns)
            sets.append(c + QStringLiteral("=?"));
        QVariantList binds{stored};
        binds.append(values);
        binds.append(id);
        db::execSql(QStringLiteral("update jxc_role set %1 where id=?").arg(sets.join(QLatin1Char(','))), binds);
    }
    tx.commit();
    // Callers take any id other than 0 as saved, so it is returned only after the commit.
    return id;
}

} // namespace jxc::admin

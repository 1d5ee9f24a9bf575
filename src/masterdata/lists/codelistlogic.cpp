/*
 * Describes three code tables as data and runs one set of SQL operations over whichever definition
 * a CodeListLogic was given. Table, column and order texts are inserted into the statements from
 * these fixed definitions, while codes and names are bound as values. A new list needs a
 * definition here, not new SQL.
 */
#include "masterdata/lists/codelistlogic.h"

#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/numbering.h"
#include "core/db/db.h"

namespace jxc::masterdata {

// The definition is a function-local static because CodeListLogic keeps only a reference to it; a
// temporary would leave that reference dangling. The two empty texts at the end mean that no code
// is built in.
const CodeListDef &unitList()
{
    static const CodeListDef s{PickList::Unit,
                                QStringLiteral("jxc_dw"),
                                QStringLiteral("dw_sn"),
                                QStringLiteral("dw_name"),
                                QStringLiteral("id desc"),
                                32,
                                QStringLiteral("单位名称必须填写！"),
                                QStringLiteral("您确定要删除该单位信息吗！"),
                                QString(),
                                QString()};
    return s;
}

const CodeListDef &colourList()
{
    static const CodeListDef s{PickList::Colour,
                                QStringLiteral("jxc_color"),
                                QStringLiteral("color_sn"),
                                QStringLiteral("color_name"),
                                QStringLiteral("id desc"),
                                16,
                                QStringLiteral("颜色名称必须填写！"),
                                QStringLiteral("您确定要删除该颜色信息吗！"),
                                QString(),
                                QString()};
    return s;
}

// The last two fields name the one code that remove() refuses and the message it then shows.
const CodeListDef &shelfList()
{
    static const CodeListDef s{PickList::Shelf,
                                QStringLiteral("jxc_hjxx"),
                                QStringLiteral("hj_sn"),
                                QStringLiteral("hj_name"),
                                QStringLiteral("id"),
                                16,
                                QStringLiteral("货架名称必须填写！"),
                                QStringLiteral("您确定要删除该货架信息吗！"),
                                QStringLiteral("100001"),
                                QStringLiteral("默认货架不能删除！")};
    return s;
}

ListQuery CodeListLogic::listQuery() const
{
    // Table names and sort orders cannot be bound as SQL parameters, so they are placed in the
    // text.
    return {QStringLiteral("select * from %1 order by %2").arg(m_def.table, m_def.order), {}};
}

int CodeListLogic::nameLimit() const { return inputLimit(m_def.table, m_def.nameColumn, m_def.typedLimit); }

QString CodeListLogic::add(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        prompt().information(m_def.nameRequiredText);
        return {};
    }
    // The cut is made before makeSqlSafe(), so the limit counts the characters as typed.
    const QString stored = makeSqlSafe(trimmed.left(nameLimit()));
    Transaction tx;
    const QString code = getNextSn(m_def.table, m_def.codeColumn);
    db::execSql(QStringLiteral("insert into %1 (%2,%3) values (?,?)").arg(m_def.table, m_def.codeColumn, m_def.nameColumn),
                {code, stored});
    tx.commit();
    return code;
}

// Should a code occur more than once, the row with the lowest id supplies the name.
QString CodeListLogic::nameOf(const QString &code) const
{
    return db::getSqlValue(
        QStringLiteral("select %1 from %2 where %3=? order by id limit 1").arg(m_def.nameColumn, m_def.table, m_def.codeColumn),
        {code});
}

// False covers an empty code, the built-in entry and a declined question alike, so callers can
// only tell that nothing was deleted.
bool CodeListLogic::remove(const QString &code) const
{
    if (code.isEmpty())
        return false;
    // Checked before the question, so the user is not asked to confirm a delete that would then be
    // refused.
    if (!m_def.builtInCode.isEmpty() && code == m_def.builtInCode) {
        prompt().information(m_def.builtInText);
        return false;
    }
    if (!prompt().question(m_def.deleteQuestion))
        return false;
    db::execSql(QStringLiteral("delete from %1 where %2=?").arg(m_def.table, m_def.codeColumn), {code});
    return true;
}

} // namespace jxc::masterdata

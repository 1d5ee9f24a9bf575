/*
 * Turns the tag of a calling window into a where clause over jxc_user and builds staff lists from
 * it. The tag is looked up in one constant table, and the clause found goes to the combo fill that
 * returns names and codes. A tag without a clause gives an empty list before the fill is called.
 * The full staff list, its search fields and the edit right do not depend on the tag.
 */
#include "docframe/handlerlogic.h"

#include "core/base/rights.h"

namespace jxc::docframe {

namespace {

struct TagFilter {
    const char *tag;
    const char *filter;
};

// The staff each calling window lists: purchasing and production windows
// the purchasing handlers, sales windows the sales handlers, stock windows
// the stock handlers.
const TagFilter kTags[] = {
    {"jh", "where u_jy=0 and u_cg<>0"},
    {"th", "where u_jy=0 and u_cg<>0"},
    {"xs", "where u_jy=0 and u_xs<>0"},
    {"xsth", "where u_jy=0 and u_xs<>0"},
    {"kcdb", "where u_jy=0 and u_kc<>0"},
    {"kcpd", "where u_jy=0 and u_kc<>0"},
    {"bsby", "where u_jy=0 and  u_kc<>0"},
    {"scrk", "where u_jy=0 and u_cg<>0"},
    {"sctk", "where u_jy=0 and u_cg<>0"},
    {"bmly", "where u_jy=0 and u_cg<>0"},
    {"bmth", "where u_jy=0 and u_cg<>0"},
    {"cpjg", "where u_jy=0 and  u_cg<>0"},
    {"plan", "where u_jy=0 and  u_cg<>0 and u_name<>'' and u_name is not null"},
};

} // namespace

QString handlerFilterOfTag(const QString &tag)
{
    // Tags are compared whole and case-sensitively, so "xs" does not catch "xsth" and the order of
    // the table does not matter for the lookup.
    for (const TagFilter &t : kTags)
        if (tag == QLatin1String(t.tag))
            return QString::fromLatin1(t.filter);
    return QString();
}

QStringList handlerTags()
{
    QStringList tags;
    for (const TagFilter &t : kTags)
        tags << QString::fromLatin1(t.tag);
    return tags;
}

ComboItems handlerItems(const QString &tag)
{
    const QString filter = handlerFilterOfTag(tag);
    if (filter.isEmpty())
        return {};
    return fillCodeComboWhere(QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                              QStringLiteral("id"), filter);
}

SqlText staffListSql() { return {QStringLiteral("select * from jxc_user where u_jy=0 order by id"), {}}; }

QStringList staffSearchFields()
{
    return {QStringLiteral("u_name"), QStringLiteral("u_jm"), QStringLiteral("u_duty"), QStringLiteral("u_tele"),
            QStringLiteral("u_address")};
}

bool mayEditStaff() { return hasRight(QStringLiteral("qtcz"), 4); }

} // namespace jxc::docframe

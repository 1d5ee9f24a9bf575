#include "masterdata/goods/spxxglbatchlogic.h"

#include "core/db.h"
#include "core/formats.h"
#include "core/ledger.h"
#include "core/prompt.h"
#include "core/textsafety.h"
#include "masterdata/goods/goodslogic.h"

#include <iterator>

namespace jxc::masterdata {

namespace {

constexpr int kFactorDecimals = 4;
constexpr int kPriceDecimals = 6;  // what a price column keeps
constexpr int kSearchCodeLimit = 20;

const char *const kLevelColumns[] = {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_sj"};
const char *const kBaseColumns[] = {"g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_jj", "g_scjj", "g_pjjj"};

QString refusedLine(const GoodsRef &g, const QString &why)
{
    return QStringLiteral("商品编号：%1 商品名称：%2  %3").arg(g.code, g.name, why);
}

} // namespace

QStringList batchPriceLevelTexts()
{
    return {QStringLiteral("一级批发价"), QStringLiteral("二级批发价"), QStringLiteral("三级批发价"),
            QStringLiteral("四级批发价"), QStringLiteral("五级批发价"), QStringLiteral("预设售价")};
}

QStringList batchPriceBaseTexts()
{
    return {QStringLiteral("预设售价"),   QStringLiteral("一级批发价"), QStringLiteral("二级批发价"),
            QStringLiteral("三级批发价"), QStringLiteral("四级批发价"), QStringLiteral("五级批发价"),
            QStringLiteral("预设进价"),   QStringLiteral("上次进价"),   QStringLiteral("成本均价")};
}

QStringList batchPriceRangeTexts() { return {QStringLiteral("当前类别"), QStringLiteral("全部商品")}; }

QString BatchGoodsLogic::targetColumn(int levelIndex)
{
    if (levelIndex < 0 || levelIndex >= int(std::size(kLevelColumns)))
        return {};
    return QString::fromLatin1(kLevelColumns[levelIndex]);
}

QString BatchGoodsLogic::baseColumn(int baseIndex)
{
    if (baseIndex < 0 || baseIndex >= int(std::size(kBaseColumns)))
        return {};
    return QString::fromLatin1(kBaseColumns[baseIndex]);
}

int BatchGoodsLogic::setPrices(int levelIndex, int baseIndex, double factor, bool currentClassOnly,
                               const QString &classSn)
{
    const QString target = targetColumn(levelIndex);
    const QString base = baseColumn(baseIndex);
    if (target.isEmpty() || base.isEmpty())
        return 0;
    // Both columns come from the fixed lists above, never from input.
    QString sql = QStringLiteral("update jxc_goods set %1=round(%2*?,%3)").arg(target, base).arg(kPriceDecimals);
    QVariantList binds{roundToDecimals(factor, kFactorDecimals)};
    if (currentClassOnly) {
        sql += QStringLiteral(" where gc_sn=?");
        binds << classSn;
    }
    return db::execSql(sql, binds);
}

std::optional<BatchDeleteResult> BatchGoodsLogic::deleteGoods(const QList<GoodsRef> &goods) const
{
    if (!prompt().question(kBatchDeleteQuestion))
        return std::nullopt;
    BatchDeleteResult result;
    for (const GoodsRef &g : goods) {
        if (g.code == kPseudoGoods) {
            result.lines << refusedLine(g, QStringLiteral("为系统内置商品，不能删除！"));
            continue;
        }
        if (GoodsLogic::goodsRowOfCode(g.code).isEmpty())
            continue;
        QString refusal;
        try {
            refusal = GoodsLogic::removeGoods(g.code);
        } catch (const AppError &e) {
            // The operator stopped waiting for another desk: this item and
            // those after it stay, those before are deleted and listed.
            result.lines << refusedLine(g, e.text());
            break;
        }
        if (refusal.isEmpty()) {
            result.deletedCodes << g.code;
            continue;
        }
        if (refusal.startsWith(QStringLiteral("该商品")))
            refusal.remove(0, 3);
        result.lines << refusedLine(g, refusal);
    }
    return result;
}

QString BatchGoodsLogic::deletedText(int deleted)
{
    return QStringLiteral("成功删除：%1  个商品信息。").arg(deleted);
}

void BatchGoodsLogic::setSearchCode(qint64 id, const QString &text)
{
    const QString jm = makeSqlSafeValue(text.trimmed().toUpper()).left(kSearchCodeLimit);
    db::execSql(QStringLiteral("update jxc_goods set g_jm=? where id=?"), {jm, id});
}

} // namespace jxc::masterdata

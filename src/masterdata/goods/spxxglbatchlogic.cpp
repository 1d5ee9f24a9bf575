#include "masterdata/goods/spxxglbatchlogic.h"

#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/db/transaction.h"
#include "masterdata/goods/goodslogic.h"
#include "masterdata/goods/picture.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace jxc::masterdata {

namespace {

constexpr int kFactorDecimals = 4;
constexpr int kPriceDecimals = 6;  // what a price column keeps
constexpr int kSearchCodeLimit = 20;
// Goods deleted to a transaction: few enough that another desk waits
// briefly between two, many enough that the checks and deletes run as a few
// statements over each group instead of one round per goods.
constexpr qsizetype kDeleteChunk = 500;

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
    // Each code's outcome once met: '' deleted or no longer stored, else
    // why it stays (a code selected twice gives its refusal twice).
    QHash<QString, QString> met;
    GoodsRemoval removal;
    ProgressScope progress(kBatchDeleteProgressText, goods.size());
    for (qsizetype from = 0; from < goods.size() && !result.stopped; from += kDeleteChunk) {
        const qsizetype to = std::min(goods.size(), from + kDeleteChunk);
        QStringList deleted;
        try {
            Transaction tx;
            QStringList codes;
            for (qsizetype i = from; i < to; ++i) {
                if (goods.at(i).code != kPseudoGoods && !met.contains(goods.at(i).code))
                    codes << goods.at(i).code;
            }
            const QSet<QString> stored = removal.stored(codes);
            codes.removeIf([&stored](const QString &c) { return !stored.contains(c); });
            const QHash<QString, GoodsLogic::DeleteRefusal> refusals = removal.refusals(codes);
            QStringList pending;  // may go, deleted together
            try {
                for (qsizetype i = from; i < to; ++i) {
                    progress.step(i);
                    const GoodsRef &g = goods.at(i);
                    if (g.code == kPseudoGoods) {
                        result.lines << refusedLine(g, QStringLiteral("为系统内置商品，不能删除！"));
                        continue;
                    }
                    if (const auto it = met.constFind(g.code); it != met.cend()) {
                        if (!it->isEmpty())
                            result.lines << refusedLine(g, *it);
                        continue;
                    }
                    if (!stored.contains(g.code)) {
                        met.insert(g.code, QString());
                        continue;
                    }
                    GoodsLogic::DeleteRefusal refusal = refusals.value(g.code);
                    // A material of a product deleted before it in the
                    // selection is free once that product is gone.
                    if (refusal.byMaterialList && !pending.isEmpty()) {
                        removal.deleteRows(pending);
                        deleted << pending;
                        pending.clear();
                        refusal = removal.refusals({g.code}).value(g.code);
                    }
                    if (refusal.text.isEmpty()) {
                        pending << g.code;
                        met.insert(g.code, QString());
                        continue;
                    }
                    QString why = refusal.text;
                    if (why.startsWith(QStringLiteral("该商品")))
                        why.remove(0, 3);
                    met.insert(g.code, why);
                    result.lines << refusedLine(g, why);
                }
            } catch (const OperationCancelled &) {
                // The goods met so far are done whole; the rest stay.
                result.stopped = true;
            }
            removal.deleteRows(pending);
            deleted << pending;
            tx.commit();
        } catch (const AppError &e) {
            // The operator stopped waiting for another desk: these goods and
            // those after them stay, those before are deleted and listed.
            result.lines << refusedLine(goods.at(from), e.text());
            break;
        }
        pictures::removeGoodsPictures(deleted);
        result.deletedCodes << deleted;
    }
    return result;
}

QString BatchGoodsLogic::deletedText(int deleted)
{
    return QStringLiteral("成功删除：%1  个商品信息。").arg(deleted);
}

QString BatchGoodsLogic::resultText(const BatchDeleteResult &result)
{
    if (!result.stopped)
        return deletedText(result.deleted());
    return QStringLiteral("已停止删除。成功删除：%1  个商品信息，其余选中的商品没有删除。").arg(result.deleted());
}

void BatchGoodsLogic::setSearchCode(qint64 id, const QString &text)
{
    const QString jm = makeSqlSafeValue(text.trimmed().toUpper()).left(kSearchCodeLimit);
    db::execSql(QStringLiteral("update jxc_goods set g_jm=? where id=?"), {jm, id});
}

} // namespace jxc::masterdata

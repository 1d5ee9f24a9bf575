// Stored documents of every printed kind in a fresh account set, for the
// print-data and template tests. The numbers, names and amounts are listed
// here so that tests can look for them in the printed pages.
#pragma once

#include "fixture.h"

#include <QString>
#include <QVariantMap>

namespace reporttest {

// Goods
inline const QString kOil = QStringLiteral("10000001");      // 金龙鱼食用油 5L*4 箱, sale price 89
inline const QString kNoodle = QStringLiteral("10000002");   // 康师傅红烧牛肉面 24袋 箱, sale price 58
inline const QString kWater = QStringLiteral("10000003");    // 农夫山泉 550ml*24 箱, sale price 30
inline const QString kBox = QStringLiteral("20000001");      // 包装纸箱 (material)
inline const QString kTape = QStringLiteral("20000002");     // 封箱胶带 (material)

// Documents
inline const QString kCgjh = QStringLiteral("CJ24010500001");
inline const QString kCgth = QStringLiteral("CT24010600001");
inline const QString kSpxs = QStringLiteral("XS24010700001");
inline const QString kXsth = QStringLiteral("XT24010800001");
inline const QString kKcdb = QStringLiteral("DB24010900001");   // priced at cost
inline const QString kKcdb2 = QStringLiteral("DB24010900002");  // priced at the preset sale price
inline const QString kKcpd = QStringLiteral("PD24011000001");
inline const QString kBs = QStringLiteral("BS24011100001");
inline const QString kBy = QStringLiteral("BY24011100001");
inline const QString kSc = QStringLiteral("SC24011200001");
inline const QString kSt = QStringLiteral("ST24011200001");
inline const QString kLy = QStringLiteral("LY24011300001");
inline const QString kLt = QStringLiteral("LT24011300001");
inline const QString kJg = QStringLiteral("JG24011400001");
inline const QString kPlan = QStringLiteral("PL24011500001");

class DocumentFixture {
public:
    // Builds the account set, the master rows, one document of each kind and
    // the company block in the login context.
    DocumentFixture();
    ~DocumentFixture();

    // Inserts one row (column -> value) into a table.
    static void insert(const QString &table, const QVariantMap &row);
    // A purchase receipt with `lines` lines (goods 10000001.. cycling through
    // the three goods, quantity = line number, price 10).
    static void addLongPurchase(const QString &djh, int lines);

    QString folder() const { return m_set.folder(); }

private:
    jxctest::TempAccountSet m_set;
};

} // namespace reporttest

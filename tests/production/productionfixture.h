// A small book of processing orders and plans shared by the processing and
// plan query tests (on a ledgerkit::LedgerSet).
//
// Departments 100001 "一车间" and 100002 "二车间"; handlers 100001 and 100002
// "张三"; warehouse 100001 "主仓库" bound to operator 100009, 100002 "分仓库"
// not. Materials G1, G2 bought in February; products G3 and G4.
//  - JG24021510001 2024-02-15 wh 100001 dept 100001 handler 100001:
//    G4 10 at 13 (rate 2), of 20 G1 at 5 (wh 100001)
//  - JG24031010001 2024-03-10 wh 100001 dept 100001 handler 100002:
//    G4 20 at 15 (rate 0), of 40 G1 at 5; G3 5 at 8 (rate 1), of 10 G2 at 3
//    (both wh 100001); 2 of its G4 scrapped
//  - JG24032010001 2024-03-20 wh 100002 dept 100002 handler 100001:
//    G4 8 at 13 (rate 2), of 16 G1 at 5 (wh 100002)
//  - JG24032510001 2024-03-25, pending: G4 50 at 13
#pragma once

#include "docframe/docdescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace prodfixture {

struct ProductLine {
    QString goods;
    double qty = 0;
    double cost = 0;
    double rate = 0;   // piece rate
    QString plan;      // jg_ddh
};
struct MaterialLine {
    QString product;
    QString material;
    double total = 0;
    double price = 0;
    QString warehouse;
};

// Saves an order and audits it (unless `audit` is false); returns the
// header's id.
qint64 addOrder(const QString &number, const QString &date, const QString &warehouse, const QString &dept,
                const QString &handler, const QList<ProductLine> &products, const QList<MaterialLine> &materials,
                bool audit = true);
// The departments, handlers, binding and the four orders above.
void processingBook();
// Binding on for operator 100009 of role 100002 (warehouse 100001 only).
void bindOperator();

// A plan saved directly: lines "<goods> <planned> <processed>", materials
// "<product> <material> <per unit> <needed> <covered> <warehouse>"; audited
// when `status` is 1.
void addPlan(const QString &number, const QString &date, const QString &order, const QString &dept, int status,
             const QStringList &lines, const QStringList &materials);
// Departments renamed, G2 of class 2000 "辅料", G1 stock 8 (5 + 3 in the
// second warehouse), G2 stock 7, and the plans:
//  - PL24030510001 2024-03-05 "A-1" dept 100001: G4 10 (12 processed) of
//    G1; G3 5 (1 processed) of G2
//  - PL24032010001 2024-03-20 "B-7" dept 100002: G4 6 of G1 (second warehouse)
//  - PL24030210001 pending, PL24022010001 in February
void planBook();

// Rows of a statement as "v1|v2|..." of the given columns (numbers as
// number text), and the sums of columns as "c=sum" texts.
QStringList rows(const QString &sql, const QVariantList &binds, const QStringList &columns);
QStringList sums(const QString &sql, const QVariantList &binds, const QStringList &columns);

// The query-list tests' data table after the list's name and its criteria:
// "args" (QStringList: the keys a detail list opens with), "columns" and
// "expected" (rows() over those columns, the columns as "a,b"), "sumColumns"
// and "expectedSums" (sums() over them).
void addListColumns();
// Compares the statement's rows and sums with the current data row's.
void checkList(const jxc::docframe::SqlText &s);

} // namespace prodfixture

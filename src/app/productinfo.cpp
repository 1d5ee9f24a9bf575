/*
 * Keeps one ProductInfo for the whole process; until initProductInfo has run, productInfo returns
 * it with empty strings, so the start-up call must come before captions are built.
 */
#include "app/productinfo.h"

namespace jxc {

namespace {
ProductInfo g_info;
} // namespace

void initProductInfo()
{
    g_info.gProductUrl = QStringLiteral("https://www.qelvix.example.com");
    g_info.gProductTele = QStringLiteral("服务电话：400-000-0000");
    g_info.gProductCompany = QStringLiteral("澄翊软件");
    g_info.gProductCompany2 = QStringLiteral("澄翊软件");
    g_info.gProductShortName = QStringLiteral("澄翊");
    g_info.gProductVersion = QStringLiteral("2019V3");
}

const ProductInfo &productInfo() { return g_info; }

} // namespace jxc

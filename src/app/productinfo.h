// Product constants: the texts shown in captions and the product's address,
// set once at start-up by initProductInfo and read by the shell's windows.
#pragma once

#include <QString>

namespace jxc {

struct ProductInfo {
    QString gProductUrl;        // the product's web address (help pane, about box)
    QString gProductTele;       // the service telephone text
    QString gProductCompany;    // "澄翊软件"
    QString gProductCompany2;   // "澄翊软件" (a second copy)
    QString gProductShortName;  // "澄翊": prefixed to the product title in captions
    QString gProductVersion;    // "2019V3": appended to the main window's caption
};

// The product title that follows gProductShortName in captions.
inline const QString kProductTitle = QStringLiteral("Qelvix管理系统");

// Sets the six constants.
void initProductInfo();
const ProductInfo &productInfo();

} // namespace jxc

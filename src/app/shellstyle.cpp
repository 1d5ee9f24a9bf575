/*
 * Gives the whole application one look: the Fusion style, a light palette laid over that style's
 * own colours, and the first installed font from a list of Chinese faces.
 */
#include "app/shellstyle.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace jxc {

void applyShellStyle(QApplication &app)
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    // Read after setStyle, so the roles not set below keep the new style's own colours.
    QPalette p = app.style()->standardPalette();
    p.setColor(QPalette::Window, QColor(0xf3, 0xf5, 0xf9));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf8, 0xfc));
    p.setColor(QPalette::Highlight, QColor(0x2d, 0x7b, 0xe5));
    p.setColor(QPalette::Button, QColor(0xf7, 0xf9, 0xfc));
    app.setPalette(p);

    // Chinese text needs a font that has the glyphs; prefer one that the
    // program's machines carry (Windows: Microsoft YaHei, SimSun).
    const QStringList families = QFontDatabase::families();
    for (const char *name : {"Microsoft YaHei", "微软雅黑", "SimSun", "宋体", "WenQuanYi Zen Hei", "Noto Sans CJK SC",
                             "Source Han Sans SC"}) {
        const QString family = QString::fromUtf8(name);
        // The first match in list order wins; when none is installed, the application's font stays
        // as it was.
        if (families.contains(family)) {
            QFont f(family);
            f.setPixelSize(14);
            app.setFont(f);
            break;
        }
    }
}

} // namespace jxc

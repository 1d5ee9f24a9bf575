/*
 * Loads skins, puts them on the running application and keeps the operators' choices in the
 * database. changeSkin() is the centre: it turns a name into a path, lets loadSkinFile() read it,
 * records the outcome in the single shared instance and hands the theme to applyTheme(). The
 * database methods are static and only read or write names; setAdminSkin() joins the two halves.
 * Applying a theme touches the style, the palette and the style sheet, and their order matters.
 */
#include "admin/skinmanager.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace jxc::admin {

namespace {

// Fusion with one amendment for skins whose fields are dark: Fusion draws
// the frame of check boxes and radio buttons a shade darker than the window,
// which vanishes on a dark field; here the frame takes the text colour
// half-way into the field.
class SkinStyle : public QProxyStyle {
public:
    SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Fusion paints the whole indicator first; the code below only draws a new frame over it.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool box = element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck;
        // Other elements and light fields, with a lightness of 0.5 or more, keep what Fusion drew.
        if ((!box && element != PE_IndicatorRadioButton) || option->palette.base().color().lightnessF() >= 0.5)
            return;
        const QColor text = option->palette.text().color();
        const QColor field = option->palette.base().color();
        // Each channel is the mean of text and field: a text value of 240 on a field value of 40
        // gives 140.
        const QColor frame((text.red() + field.red()) / 2, (text.green() + field.green()) / 2,
                           (text.blue() + field.blue()) / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(frame, 1));
        painter->setBrush(Qt::NoBrush);
        if (box) {
            // A pen one pixel wide is centred on its path. Shifting by half a pixel puts the line
            // on whole pixels, so antialiasing does not blur it; the rectangle shrinks by one to
            // stay inside the indicator.
            painter->translate(0.5, 0.5);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        } else {
            painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter->restore();
    }
};

} // namespace

SkinManager &SkinManager::instance()
{
    static SkinManager manager;
    return manager;
}

void SkinManager::setSkinFolder(const QString &folder) { m_folder = folder; }

QString SkinManager::skinFolder() const
{
    return m_folder.isEmpty() ? db::programFolder() + QStringLiteral("/skinfiles") : m_folder;
}

QString SkinManager::skinFilePath(const QString &name) const
{
    return skinFolder() + QLatin1Char('/') + name + kSkinFileSuffix;
}

bool SkinManager::changeSkin(const QString &name)
{
    // The trimmed name is used from here on, for the file, the message and m_current alike.
    const QString wanted = name.trimmed().isEmpty() ? kDefaultSkinName : name.trimmed();
    const QString shownPath = QStringLiteral("skinfiles/") + wanted + kSkinFileSuffix;

    SkinLoadResult loaded;
    // The name is checked before a path is made of it, so one with a separator or ".." never
    // reaches the file system. It is reported like a missing file.
    if (isValidSkinName(wanted))
        loaded = loadSkinFile(skinFilePath(wanted), wanted);
    else
        loaded.error = SkinLoadError::Missing;

    // The name asked for is kept even when the default theme stands in for it. TF_Skin compares
    // against it and so does not load the same failing skin, with its message, again.
    m_current = wanted;
    m_fallback = !loaded.theme.has_value();
    m_theme = loaded.theme ? *loaded.theme : defaultTheme();
    // Applied before the message, so the prompt already appears in the theme it speaks of.
    applyTheme(m_theme);

    switch (loaded.error) {
    case SkinLoadError::None:
        break;
    case SkinLoadError::Missing:
        prompt().information(QStringLiteral("找不到皮肤文件 %1，已改用默认皮肤。").arg(shownPath), kTitleSystem,
                             PromptIcon::Information);
        break;
    case SkinLoadError::Damaged:
        prompt().information(QStringLiteral("皮肤文件 %1 已损坏（%2），已改用默认皮肤。").arg(shownPath, loaded.detail),
                             kTitleSystem, PromptIcon::Information);
        break;
    }
    return !m_fallback;
}

bool SkinManager::setAdminSkin() { return changeSkin(operatorSkinName(ctx().gAdminName)); }

QString SkinManager::firstSkinName()
{
    // The lowest id wins, whichever operator the row belongs to.
    return db::getSqlValue(QStringLiteral("select skin_name from jxc_skin order by id limit 1")).trimmed();
}

QString SkinManager::operatorSkinName(const QString &adminName)
{
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select skin_name from jxc_skin where a_name=? order by id limit 1"), {adminName});
    if (!rows.isEmpty())
        return db::valueText(rows.first().value(QStringLiteral("skin_name"))).trimmed();
    // Looking up an operator without a row writes to the database, so this is not a pure read; the
    // next lookup finds the row.
    db::execSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values (?,?)"), {kDefaultSkinName, adminName});
    return kDefaultSkinName;
}

void SkinManager::storeOperatorSkin(const QString &adminName, const QString &skinName)
{
    // Update and insert share one transaction. The insert runs only when the update reports that
    // no row was changed.
    Transaction tx;
    if (db::execSql(QStringLiteral("update jxc_skin set skin_name=? where a_name=?"), {skinName, adminName}) == 0)
        db::execSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values (?,?)"), {skinName, adminName});
    tx.commit();
}

void SkinManager::applyTheme(const SkinTheme &theme)
{
    // The cast gives null both without an application object and with one that is not a
    // QApplication, which has no widgets to style.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Under a style sheet style() is the sheet's wrapper: the sheet goes
    // first, so the style underneath can be checked.
    if (!app->styleSheet().isEmpty())
        app->setStyleSheet(QString());
    // The style is installed once and kept for later skins, since only palette and sheet differ
    // between them. QApplication takes ownership of it.
    if (!dynamic_cast<SkinStyle *>(app->style()))
        QApplication::setStyle(new SkinStyle);
    QApplication::setPalette(theme.palette);
    if (!theme.styleSheet.isEmpty())
        app->setStyleSheet(theme.styleSheet);
}

} // namespace jxc::admin

/*
 * Turns a JSON skin file into a SkinTheme, and supplies the list of skin names and the built-in
 * theme. loadSkinFile() deals with the file and passes the bytes to parseSkin(), which checks
 * everything before it builds the palette, so a faulty file never gives a half-filled theme. The
 * first fault found ends the parsing and travels back as a Damaged result with a text for the
 * operator. The palette is built in layers, from colours the file gives, through derived ones, to
 * the disabled group, and later layers overwrite earlier ones.
 */
#include "admin/skintheme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaEnum>

namespace jxc::admin {

namespace {

// The theme stays unset in this result; SkinManager::changeSkin() takes that as the sign to fall
// back to defaultTheme().
SkinLoadResult damaged(const QString &detail)
{
    SkinLoadResult r;
    r.error = SkinLoadError::Damaged;
    r.detail = detail;
    return r;
}

// The roles a file names, by their QPalette enumerator name.
std::optional<QPalette::ColorRole> roleByName(const QString &name)
{
    static const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    bool ok = false;
    const int value = roles.keyToValue(name.toLatin1().constData(), &ok);
    // Some names of the enumeration are no usable roles: NoRole, and NColorRoles, which is only
    // the count. Foreground and Background, the older aliases of WindowText and Window, are
    // refused too, so those roles have a single spelling in a file.
    if (!ok || value == QPalette::NoRole || value >= QPalette::NColorRoles || name == QLatin1String("NColorRoles")
        || name == QLatin1String("Foreground") || name == QLatin1String("Background"))
        return std::nullopt;
    return QPalette::ColorRole(value);
}

// Reads {"Role": "colour", ...}; an empty string when all is well, else what is wrong.
QString readColours(const QJsonValue &value, const QString &key, QHash<int, QColor> *out)
{
    // A missing key yields an undefined value, which is no object either, so an absent "palette"
    // is reported here as well.
    if (!value.isObject())
        return QStringLiteral("“%1”不是对象").arg(key);
    const QJsonObject obj = value.toObject();
    // Stops at the first bad entry. Colours read before it remain in the output, so the caller
    // must discard the table when a text comes back.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::optional<QPalette::ColorRole> role = roleByName(it.key());
        if (!role)
            return QStringLiteral("未知的颜色角色“%1”").arg(it.key());
        // Accepts what QColor can parse, such as "#1f2a3a" or a colour name like "white". Checking
        // first matters because QColor would otherwise silently become an invalid colour.
        if (!it.value().isString() || !QColor::isValidColor(it.value().toString()))
            return QStringLiteral("颜色“%1”无效").arg(it.key());
        out->insert(*role, QColor(it.value().toString()));
    }
    return QString();
}

// The midpoint of two colours, channel by channel with the fraction dropped: 255 and 240 give 247.
// Alpha is not carried over, so the result is opaque.
QColor mix(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

const QStringList &skinNames()
{
    // The combo box shows the names in this order. Each name is also the base of the file name and
    // the value stored for an operator, so renaming an entry cuts the link to both.
    static const QStringList names = {
        QStringLiteral("Black"),
        QStringLiteral("Blue"),
        QStringLiteral("Blueprint"),
        QStringLiteral("Caramel"),
        QStringLiteral("Coffee"),
        QStringLiteral("DarkRoom"),
        QStringLiteral("DarkSide"),
        QStringLiteral("DevExpressDarkStyle"),
        QStringLiteral("DevExpressStyle"),
        QStringLiteral("Foggy"),
        QStringLiteral("GlassOceans"),
        QStringLiteral("HighContrast"),
        QStringLiteral("iMaginary"),
        QStringLiteral("Lilian"),
        QStringLiteral("LiquidSky"),
        QStringLiteral("LondonLiquidSky"),
        QStringLiteral("McSkin"),
        QStringLiteral("Metropolis"),
        QStringLiteral("MetropolisDark"),
        QStringLiteral("MoneyTwins"),
        QStringLiteral("Office2007Black"),
        QStringLiteral("Office2007Blue"),
        QStringLiteral("Office2007Green"),
        QStringLiteral("Office2007Pink"),
        QStringLiteral("Office2007Silver"),
        QStringLiteral("Office2010Black"),
        QStringLiteral("Office2010Blue"),
        QStringLiteral("Office2010Silver"),
        QStringLiteral("Office2013DarkGray"),
        QStringLiteral("Office2013LightGray"),
        QStringLiteral("Office2013White"),
        QStringLiteral("Office2016Colorful"),
        QStringLiteral("Office2016Dark"),
        QStringLiteral("Pumpkin"),
        QStringLiteral("Seven"),
        QStringLiteral("SevenClassic"),
        QStringLiteral("Sharp"),
        QStringLiteral("SharpPlus"),
        QStringLiteral("Silver"),
        QStringLiteral("SpringTime"),
        QStringLiteral("Stardust"),
        QStringLiteral("Summer2008"),
        QStringLiteral("TheAsphaltWorld"),
        QStringLiteral("Valentine"),
        QStringLiteral("VisualStudio2013Blue"),
        QStringLiteral("VisualStudio2013Dark"),
        QStringLiteral("VisualStudio2013Light"),
        QStringLiteral("VS2010"),
        QStringLiteral("Whiteprint"),
        QStringLiteral("Xmas2008Blue"),
    };
    return names;
}

bool isValidSkinName(const QString &name)
{
    // Two dots are refused anywhere, not just as a path part, so "a..b" fails as well. Single dots
    // and inner spaces are allowed.
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Separators and the colon could lead out of the skin folder or name a drive; control
        // characters have no place in a file name or a message.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

SkinLoadResult loadSkinFile(const QString &path, const QString &name)
{
    QFile file(path);
    // Kept apart from the damaged case because changeSkin() words the two messages differently.
    if (!file.exists()) {
        SkinLoadResult r;
        r.error = SkinLoadError::Missing;
        return r;
    }
    if (!file.open(QIODevice::ReadOnly))
        return damaged(file.errorString());
    // Checked before reading, so an oversized file is not loaded into memory.
    if (file.size() > kMaxSkinFileBytes)
        return damaged(QStringLiteral("文件过大"));
    // Reads at most one byte over the limit. Should the file have grown since the size check, that
    // extra byte makes parseSkin() reject it instead of parsing a cut-off text.
    return parseSkin(file.read(kMaxSkinFileBytes + 1), name);
}

SkinLoadResult parseSkin(const QByteArray &bytes, const QString &name)
{
    // Repeated here because the function can also be called with bytes that did not come through
    // loadSkinFile().
    if (bytes.size() > kMaxSkinFileBytes)
        return damaged(QStringLiteral("文件过大"));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError)
        return damaged(err.errorString());
    // Valid JSON may also be an array at the top level, which has no keys to read.
    if (!doc.isObject())
        return damaged(QStringLiteral("不是皮肤文件"));
    const QJsonObject root = doc.object();
    // The marker tells a skin from any other JSON object. A missing or non-text value becomes an
    // empty text in toString() and is compared like any other.
    if (root.value(QStringLiteral("format")).toString() != kSkinFormat)
        return damaged(QStringLiteral("不是皮肤文件"));

    QHash<int, QColor> active;
    if (const QString e = readColours(root.value(QStringLiteral("palette")), QStringLiteral("palette"), &active);
        !e.isEmpty())
        return damaged(e);
    // These eight roles must be given because the rest is derived from them: the palette starts
    // from Button and Window, and the mixes below use Base, Text and Highlight. Past this loop
    // their values can be read without a check.
    for (QPalette::ColorRole required :
         {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
          QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText}) {
        if (!active.contains(required))
            return damaged(QStringLiteral("缺少颜色“%1”")
                               .arg(QString::fromLatin1(QMetaEnum::fromType<QPalette::ColorRole>().valueToKey(required))));
    }
    // The section may be left out, and no role in it is required. If the key is there, it must be
    // a proper colour object; even null counts as damaged.
    QHash<int, QColor> disabled;
    if (root.contains(QStringLiteral("disabled"))) {
        if (const QString e = readColours(root.value(QStringLiteral("disabled")), QStringLiteral("disabled"), &disabled);
            !e.isEmpty())
            return damaged(e);
    }

    QString sheet;
    const QJsonValue sheetValue = root.value(QStringLiteral("styleSheet"));
    // The sheet is either one text or an array of lines, since JSON strings cannot span lines. The
    // array ["a", "b"] becomes "a" and "b" joined by a newline.
    if (sheetValue.isString()) {
        sheet = sheetValue.toString();
    } else if (sheetValue.isArray()) {
        QStringList lines;
        for (const QJsonValue &line : sheetValue.toArray()) {
            if (!line.isString())
                return damaged(QStringLiteral("“styleSheet”的行不是文本"));
            lines.append(line.toString());
        }
        // A missing or null sheet leaves the text empty and is no fault; a number, a boolean or an
        // object is one.
        sheet = lines.join(QLatin1Char('\n'));
    } else if (!sheetValue.isUndefined() && !sheetValue.isNull()) {
        return damaged(QStringLiteral("“styleSheet”不是文本"));
    }

    // The 3-D shades follow from the button colour, the rest from the
    // colours given.
    QPalette pal(active.value(QPalette::Button), active.value(QPalette::Window));
    // QPalette::All covers the disabled group too, so this loop has to run before the disabled
    // colours are set below, or it would overwrite them.
    for (auto it = active.begin(); it != active.end(); ++it)
        pal.setColor(QPalette::All, QPalette::ColorRole(it.key()), it.value());
    // Only roles the file leaves out are filled in. The alternate row colour lies halfway between
    // field and window, so it stands out slightly from both.
    if (!active.contains(QPalette::AlternateBase))
        pal.setColor(QPalette::AlternateBase, mix(active.value(QPalette::Base), active.value(QPalette::Window)));
    if (!active.contains(QPalette::ToolTipBase))
        pal.setColor(QPalette::ToolTipBase, active.value(QPalette::Base));
    if (!active.contains(QPalette::ToolTipText))
        pal.setColor(QPalette::ToolTipText, active.value(QPalette::Text));
    // Halfway between text and field, so a placeholder looks fainter than typed text on light and
    // dark skins alike.
    if (!active.contains(QPalette::PlaceholderText))
        pal.setColor(QPalette::PlaceholderText, mix(active.value(QPalette::Text), active.value(QPalette::Base)));

    // Disabled texts fade halfway into the window colour: a text value of 20 on a window value of
    // 240 becomes 130. Disabled fields take the window colour itself.
    const QColor window = active.value(QPalette::Window);
    for (QPalette::ColorRole textRole : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, textRole, mix(active.value(textRole), window));
    pal.setColor(QPalette::Disabled, QPalette::Base, window);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, mix(active.value(QPalette::Highlight), window));
    // Comes last, so a colour the file names for the disabled state wins over the derived one.
    for (auto it = disabled.begin(); it != disabled.end(); ++it)
        pal.setColor(QPalette::Disabled, QPalette::ColorRole(it.key()), it.value());

    SkinLoadResult r;
    // The name is the caller's, not read from the file; the title comes from the file and is empty
    // when it gives none.
    r.theme = SkinTheme{name, root.value(QStringLiteral("title")).toString(), pal, sheet};
    return r;
}

SkinTheme defaultTheme()
{
    // Built in code and free of any file, so it is available when loading fails. The two colours
    // are button and window, from which QPalette works out the shades that are not set below.
    QPalette pal(QColor(0xf7, 0xf9, 0xfc), QColor(0xf3, 0xf5, 0xf9));
    pal.setColor(QPalette::All, QPalette::WindowText, QColor(0x1f, 0x2a, 0x3a));
    pal.setColor(QPalette::All, QPalette::ButtonText, QColor(0x1f, 0x2a, 0x3a));
    pal.setColor(QPalette::All, QPalette::Text, QColor(0x1f, 0x2a, 0x3a));
    pal.setColor(QPalette::All, QPalette::Base, Qt::white);
    pal.setColor(QPalette::All, QPalette::AlternateBase, QColor(0xf5, 0xf8, 0xfc));
    pal.setColor(QPalette::All, QPalette::Highlight, QColor(0x2d, 0x7b, 0xe5));
    pal.setColor(QPalette::All, QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::All, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    pal.setColor(QPalette::All, QPalette::ToolTipText, Qt::black);
    // Set after the QPalette::All calls for the same roles, which would otherwise replace the grey
    // with the normal text colour.
    for (QPalette::ColorRole textRole : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, textRole, QColor(0x9a, 0xa3, 0xb0));
    // The theme has no name and no style sheet; the name the operator asked for is kept by
    // SkinManager.
    return SkinTheme{QString(), QStringLiteral("默认"), pal, QString()};
}

} // namespace jxc::admin

// Skin themes: the names the skin window offers and the skin files that
// give each name its look.
//
// A skin file is skinfiles/<name>.skinres beside the program: a UTF-8 JSON
// object (at most 256 KiB) with
//
//   "format"      "jxc-skin/1"; required, anything else is not a skin file
//   "title"       a line describing the theme; optional, shown nowhere yet
//   "palette"     required: colours by QPalette role name ("Window",
//                 "WindowText", "Base", "AlternateBase", "ToolTipBase",
//                 "ToolTipText", "PlaceholderText", "Text", "Button",
//                 "ButtonText", "BrightText", "Light", "Midlight", "Dark",
//                 "Mid", "Shadow", "Highlight", "HighlightedText", "Link",
//                 "LinkVisited"), each a colour text that QColor reads
//                 ("#rrggbb", "#aarrggbb", an SVG colour name). Window,
//                 WindowText, Base, Text, Button, ButtonText, Highlight and
//                 HighlightedText must be given; the 3-D shades (Light,
//                 Midlight, Mid, Dark, Shadow) follow from Button unless
//                 given, the others from Qt's defaults for those colours.
//   "disabled"    optional: colours of the disabled group, by role as above;
//                 text roles not given are the normal text mixed halfway
//                 into the window colour
//   "styleSheet"  optional: a Qt style sheet for the whole program, one text
//                 or an array of lines (joined with line breaks); it should
//                 set colours, borders and paddings only, never fonts
//
// The theme runs on Qt's "Fusion" style. A key that is not listed above is
// ignored; an unknown palette role, a colour that does not read or a value
// of the wrong kind makes the file damaged.
#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>

namespace jxc::admin {

// The skin name every operator starts with.
inline const QString kDefaultSkinName = QStringLiteral("iMaginary");
inline const QString kSkinFileSuffix = QStringLiteral(".skinres");
inline const QString kSkinFormat = QStringLiteral("jxc-skin/1");
inline constexpr qint64 kMaxSkinFileBytes = 256 * 1024;

// The 50 names of the skin window, in its order.
const QStringList &skinNames();

// A name that can be the base name of a skin file: not empty, no folder
// separators, no "..", no control characters.
bool isValidSkinName(const QString &name);

struct SkinTheme {
    QString name;
    QString title;
    QPalette palette;
    QString styleSheet;
};

// Why a skin file did not load.
enum class SkinLoadError { None, Missing, Damaged };

struct SkinLoadResult {
    std::optional<SkinTheme> theme;
    SkinLoadError error = SkinLoadError::None;
    QString detail;  // what is wrong with a damaged file
};

// Reads a skin file (format above). `name` becomes the theme's name.
SkinLoadResult loadSkinFile(const QString &path, const QString &name);
// The same from the file's bytes.
SkinLoadResult parseSkin(const QByteArray &bytes, const QString &name);

// The theme built into the program: used when a skin file is missing or
// damaged. A light theme without a style sheet.
SkinTheme defaultTheme();

} // namespace jxc::admin

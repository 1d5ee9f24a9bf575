// The program speaks Chinese throughout: Qt's own texts (file dialogs, the
// edit menus of text fields, message-box buttons, calendar names) come from
// Qt's Chinese translations, and the dialogs that save or export a file open
// in the operator's documents folder.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace jxc {

// Installs Qt's Simplified Chinese translations (qt_zh_CN, from Qt's own
// translations folder or a "translations" folder beside the program) and
// makes Chinese (China) the default locale. Returns the installed translator
// (owned by the application), or nullptr when no translation file was found:
// the program then runs with Qt's English texts.
QTranslator *installChineseTranslations(QCoreApplication &app);

// The operator's documents folder (made when missing; the home folder when it
// cannot be), with `fileName` appended when given: where save, export and
// import dialogs start.
QString documentsPath(const QString &fileName = QString());

} // namespace jxc

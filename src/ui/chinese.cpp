#include "ui/chinese.h"

#include "core/db/db.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace jxc {

QTranslator *installChineseTranslations(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QDir(db::programFolder()).filePath(QStringLiteral("translations"))};
    for (const QString &folder : folders) {
        // Owned by the application, alive as long as it is. The catalog of
        // Qt's base module itself: Qt's "qt" catalog only names it and other
        // modules' catalogs, and fails to load when one of those is not
        // there (a deployed program carries only the base module's).
        auto *translator = new QTranslator(&app);
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            app.installTranslator(translator))
            return translator;
        delete translator;
    }
    return nullptr;
}

QString documentsPath(const QString &fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A fresh account may not have the folder yet.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

} // namespace jxc

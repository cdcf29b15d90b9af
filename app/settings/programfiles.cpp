/*
 * Finds the program's own files by checking the folder beside the executable first, then a data
 * folder at a build-configured path relative to it.
 */
#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

QStringList programFileFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    return {program, QDir::cleanPath(program + QStringLiteral("/" VEVOVAD_DATA_FROM_PROGRAM))};
}

QString programFile(const QString &name, const std::function<bool(const QString &)> &present)
{
    const QStringList folders = programFileFolders();
    for (const QString &folder : folders) {
        const QString path = folder + QLatin1Char('/') + name;
        if (present(path))
            return path;
    }
    // When no folder qualifies, the path beside the program is returned, never an empty string.
    return folders.first() + QLatin1Char('/') + name;
}

QString programFile(const QString &name)
{
    return programFile(name, [](const QString &path) { return QFileInfo(path).isFile(); });
}

QString programTranslation(const QString &name)
{
    // A throwaway translator tries each folder, so Qt's search by shorter names decides presence.
    return programFile(name, [](const QString &path) { return QTranslator().load(path); });
}

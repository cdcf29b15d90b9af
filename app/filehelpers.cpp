/*
 * Both helpers keep only the source's file name and join it to the folder with a slash.
 */
#include "filehelpers.h"

#include <QFile>
#include <QFileInfo>

QString pathInFolder(const QString &file, const QString &folder)
{
    return folder + "/" + QFileInfo(file).fileName();
}

bool copyFileToFolder(const QString &sourceFile, const QString &folder)
{
    return QFile::copy(sourceFile, pathInFolder(sourceFile, folder));
}

#ifndef FILEHELPERS_H
#define FILEHELPERS_H

#include <QString>

// Where a file lands when it is put into a folder under its own name.
QString pathInFolder(const QString &file, const QString &folder);
// Copies a file into a folder under its own name; never overwrites.
bool copyFileToFolder(const QString &sourceFile, const QString &folder);

#endif

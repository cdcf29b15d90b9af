#ifndef PROGRAMFILES_H
#define PROGRAMFILES_H

#include <QString>
#include <QStringList>

#include <functional>

// The program's own files, its translations, the branding file and the
// manual, lie beside the program in a build folder, and in the data folder
// beside the bin/ folder of an installed program; in that order.
QStringList programFileFolders();

// The path of `name` in the first of those folders for which `present`
// holds; beside the program when it holds for none, so that a caller fails
// there as it would without the data folder.
QString programFile(const QString &name, const std::function<bool(const QString &)> &present);

// A file of that name: the branding file, the manual.
QString programFile(const QString &name);

// A translation as a translator loads it: Qt's search by shorter names runs
// in each folder in turn.
QString programTranslation(const QString &name);

#endif

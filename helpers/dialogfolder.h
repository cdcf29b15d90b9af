#ifndef DIALOGFOLDER_H
#define DIALOGFOLDER_H

#include <QFileInfo>
#include <QString>
#include <QStringList>

// A file dialog started in a folder that does not exist takes the folder's
// last part for a file name, and a Save then writes it beside the folder.
// The first of the folders that exists; empty, where the dialog starts as it
// likes, when none does.
inline QString existingFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

#endif

/*
 * Gathers, deletes and counts the files one list entry holds on the disk. countOnDisk merges the
 * files of all entries in a set, so a file that two entries share counts once.
 */
#include "entryfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

EntryFiles::EntryFiles(const QString &entry)
    : own(entry)
    , thumbnailFile(entry)
{
}

QStringList EntryFiles::onDisk() const
{
    QStringList files;
    // For a photo, picture() is the entry itself, so the contains check lists that path only once.
    for (const QString &file : {own, picture()}) {
        if (!files.contains(file) && QFileInfo::exists(file))
            files.append(file);
    }
    return files;
}

void EntryFiles::remove(bool thumbnailStillShown) const
{
    QFile::remove(own);
    QFile::remove(picture());
    if (!thumbnailStillShown)
        thumbnailFile.remove();
}

int EntryFiles::countOnDisk(const QStringList &entries)
{
    QSet<QString> files;
    for (const QString &entry : entries) {
        for (const QString &file : EntryFiles(entry).onDisk())
            files.insert(file);
    }
    return files.size();
}

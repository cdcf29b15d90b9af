#ifndef ENTRYFILES_H
#define ENTRYFILES_H

#include "thumbnail.h"

#include <QString>
#include <QStringList>

// The files on the disk that belong to one list entry: its own (a photo or
// a video), for a video the picture that recording leaves beside it, and
// its thumbnail in the data folder.
class EntryFiles
{
public:
    explicit EntryFiles(const QString &entry);

    const QString &entry() const { return own; }
    // The entry itself, or a video's picture.
    const QString &picture() const { return thumbnailFile.picture(); }
    const Thumbnail &thumbnail() const { return thumbnailFile; }

    // The entry's own file and a video's picture, those that are there.
    QStringList onDisk() const;
    // The entry's own file and a video's picture go; the thumbnail too,
    // unless another entry of the same file still shows it.
    void remove(bool thumbnailStillShown) const;

    // The files that deleting the entries takes from the disk, each counted
    // once: the same file may be listed twice.
    static int countOnDisk(const QStringList &entries);

private:
    QString own;
    Thumbnail thumbnailFile;
};

#endif

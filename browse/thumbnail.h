#ifndef THUMBNAIL_H
#define THUMBNAIL_H

#include <QString>

// The thumbnail of one list entry, kept in the per-user data folder. Its
// name comes from the entry's whole path, so two photos of one file name
// from two folders each keep their own and every spelling of one path
// shares one; and it bears its picture's time of change, so a picture put
// at that path later, or changed since, gets a new one instead of the old
// picture.
class Thumbnail
{
public:
    static constexpr int width = 144;

    explicit Thumbnail(const QString &entry);

    // What it shows: the entry itself, or the JPEG that recording leaves
    // beside a video.
    const QString &picture() const { return source; }
    const QString &path() const { return file; }

    // Made from the picture when it is missing or the picture has changed
    // since; false when there is none to show. One that cannot be remade is
    // removed, rather than shown for another picture.
    bool update() const;
    void remove() const;

    // Where the thumbnails and the list files are kept.
    static QString dataFolder();

private:
    QString source;
    QString file;
};

#endif

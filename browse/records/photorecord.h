#ifndef PHOTORECORD_H
#define PHOTORECORD_H

#include <QString>

class QDataStream;

// One entry of a thumbnail list, as kept in its list file.
class PhotoRecord
{
public:
    PhotoRecord() = default;
    explicit PhotoRecord(const QString &path);

    QString filePath;
    // Carried through the list file; nothing in the program sets it.
    QString caption;
};

QDataStream &operator<<(QDataStream &out, const PhotoRecord &record);
QDataStream &operator>>(QDataStream &in, PhotoRecord &record);

#endif

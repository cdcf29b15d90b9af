#include "videopictures.h"

#include "avistructure.h"
#include "picturereader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {

bool isReadable(QFile &file, const AviStructure &structure, const AviStructure::Picture &picture)
{
    if (picture.size > PictureReader::largestDecodedBytes || !file.seek(picture.offset))
        return false;
    QByteArray bytes = file.read(picture.size);
    if (bytes.size() != picture.size)
        return false;
    if (!bytes.startsWith("\xff\xd8"))
        return true;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const PictureReader reader(&buffer);
    // The decoder makes each picture at its own size, whatever the header
    // says, and the frames it holds with it.
    return reader.canRead() && structure.isStatedSize(picture.stream, reader.size());
}

} // namespace

VideoPictures::VideoPictures(const QString &path, int pictures)
{
    // Opening a named pipe would wait for a writer for ever.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        allReadable = false;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    const AviStructure structure(file, pictures);
    if (!structure.isAvi())
        return;
    allReadable = structure.isSound();
    for (const AviStructure::Picture &picture : structure.pictures()) {
        if (!allReadable)
            return;
        allReadable = isReadable(file, structure, picture);
    }
}

#include "videopictures.h"

#include "picturereader.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

struct Chunk
{
    QByteArray id;
    quint32 size = 0;
};

bool readChunk(QFile &file, Chunk *chunk)
{
    char head[8];
    if (file.read(head, 8) != 8)
        return false;
    chunk->id = QByteArray(head, 4);
    chunk->size = qFromLittleEndian<quint32>(head + 4);
    return true;
}

// A video stream's compressed or uncompressed picture: "00dc", "01db", ...
bool isPicture(const QByteArray &id)
{
    return id.endsWith("dc") || id.endsWith("db");
}

} // namespace

VideoPictures::VideoPictures(const QString &path, int pictures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    Chunk riff;
    if (!readChunk(file, &riff) || riff.id != "RIFF" || file.read(4) != "AVI ")
        return;
    const qint64 end = qMin(file.size(), qint64(riff.size) + 8);
    int seen = 0;
    Chunk chunk;
    // Lists are walked into only where pictures lie; the rest is passed over.
    while (seen < pictures && file.pos() + 8 <= end && readChunk(file, &chunk)) {
        const qint64 data = file.pos();
        if (chunk.size > end - data)
            return;
        if (chunk.id == "LIST") {
            const QByteArray type = file.read(4);
            if (type == "movi" || type == "rec ")
                continue;
        } else if (isPicture(chunk.id) && chunk.size > 0) {
            ++seen;
            if (chunk.size > quint32(PictureReader::largestDecodedBytes)) {
                allReadable = false;
                return;
            }
            QByteArray bytes = file.read(chunk.size);
            if (bytes.startsWith("\xff\xd8")) {
                QBuffer picture(&bytes);
                picture.open(QIODevice::ReadOnly);
                if (!PictureReader(&picture).canRead()) {
                    allReadable = false;
                    return;
                }
            }
        }
        if (!file.seek(data + chunk.size + (chunk.size & 1)))
            return;
    }
}

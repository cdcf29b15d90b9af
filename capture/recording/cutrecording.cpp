#include "cutrecording.h"

#include <QByteArray>
#include <QFile>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <cctype>

namespace {

// What the muxer writes for a size it fills in at the end.
constexpr quint32 openSize = 0xFFFFFFFF;

struct Chunk
{
    QByteArray id;
    quint32 size = 0;
    qint64 data = 0;

    qint64 end() const { return data + size; }
    // Chunks start at even places.
    qint64 next() const { return end() + (size & 1); }
    bool open() const { return size == openSize; }
};

// Four letters, digits or spaces: anything else is no chunk, but bytes the
// cut went through or that never reached the disk.
bool isChunkId(const QByteArray &id)
{
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ';
    });
}

// A video stream's picture: "00dc", "01db", ...
bool isPicture(const QByteArray &id)
{
    return id.endsWith("dc") || id.endsWith("db");
}

class ChunkWalk
{
public:
    explicit ChunkWalk(QFile &file)
        : file(file), size(file.size())
    {
    }

    // The RIFFs of the file, when the last one was left open; the headers
    // alone tell a finished file, however long it is.
    QVector<QPair<qint64, qint64>> openRiffs()
    {
        QVector<QPair<qint64, qint64>> riffs;
        bool open = false;
        for (qint64 at = 0; !open && at + 12 <= size;) {
            const std::optional<Chunk> riff = chunkAt(at);
            const QByteArray expected = riffs.isEmpty() ? "AVI " : "AVIX";
            if (!riff || riff->id != "RIFF" || file.read(4) != expected)
                break;
            open = riff->open();
            riffs.append({riff->data + 4, open ? size : std::min(riff->end(), size)});
            at = riff->next();
        }
        return open ? riffs : QVector<QPair<qint64, qint64>>();
    }

    std::optional<CutRecording> run()
    {
        const QVector<QPair<qint64, qint64>> riffs = openRiffs();
        if (riffs.isEmpty())
            return std::nullopt;
        for (const auto &riff : riffs)
            walkRiff(riff.first, riff.second);
        return found;
    }

private:
    std::optional<Chunk> chunkAt(qint64 at)
    {
        char head[8];
        if (!file.seek(at) || file.read(head, 8) != 8)
            return std::nullopt;
        Chunk chunk;
        chunk.id = QByteArray(head, 4);
        chunk.size = qFromLittleEndian<quint32>(head + 4);
        chunk.data = at + 8;
        return chunk;
    }

    // Into the movi lists; a chunk that runs past the end is where the cut was.
    void walkRiff(qint64 at, qint64 end)
    {
        while (at + 8 <= end) {
            const std::optional<Chunk> chunk = chunkAt(at);
            if (!chunk || !isChunkId(chunk->id))
                return;
            if (chunk->id == "LIST" && file.read(4) == "movi") {
                const qint64 listEnd = chunk->open() ? end : std::min(chunk->end(), end);
                walkFrames(chunk->data + 4, listEnd);
            }
            if (chunk->open() || chunk->end() > end)
                return;
            at = chunk->next();
        }
    }

    void walkFrames(qint64 at, qint64 end)
    {
        while (at + 8 <= end) {
            const std::optional<Chunk> chunk = chunkAt(at);
            if (!chunk || !isChunkId(chunk->id) || chunk->end() > end)
                return;
            if (isPicture(chunk->id) && chunk->size > 0)
                ++found.frames;
            found.framesEnd = chunk->end();
            at = chunk->next();
        }
    }

    QFile &file;
    const qint64 size;
    CutRecording found;
};

} // namespace

namespace {

// Eight bytes a chunk, far apart: read ahead, a long file would be read whole.
bool openToWalk(QFile *file)
{
    return file->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

} // namespace

std::optional<CutRecording> CutRecording::find(const QString &path)
{
    QFile file(path);
    if (!openToWalk(&file))
        return std::nullopt;
    return ChunkWalk(file).run();
}

bool CutRecording::isCut(const QString &path)
{
    QFile file(path);
    return openToWalk(&file) && !ChunkWalk(file).openRiffs().isEmpty();
}

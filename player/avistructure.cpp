#include "avistructure.h"

#include "forwardreader.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <cstdlib>
#include <map>
#include <set>

namespace {

constexpr quint32 fourcc(const char (&name)[5])
{
    return quint32(quint8(name[0])) | quint32(quint8(name[1])) << 8 | quint32(quint8(name[2])) << 16
           | quint32(quint8(name[3])) << 24;
}

constexpr quint32 riffTag = fourcc("RIFF");
constexpr quint32 listTag = fourcc("LIST");

quint32 le32(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

// The stream that a chunk's id names by its first two letters: 0 for
// "00dc"; -1 for none.
int streamNamed(quint32 id)
{
    const int tens = int(id & 0xff) - '0';
    const int ones = int(id >> 8 & 0xff) - '0';
    if (tens < 0 || tens > 9 || ones < 0 || ones > 9)
        return -1;
    return tens * 10 + ones;
}

// The stream of an OpenDML index chunk, "ix00" or "00ix"; -1 for none.
int indexedStream(quint32 id)
{
    if ((id & 0xffff) == fourcc("ix\0\0"))
        return streamNamed(id >> 16);
    if (id >> 16 == fourcc("ix\0\0"))
        return streamNamed(id);
    return -1;
}

} // namespace

class AviStructure::Walk
{
public:
    Walk(QIODevice &device, int pictures, AviStructure &into)
        : device(device), fileSize(device.size()), wanted(pictures), into(into)
    {
    }

    void run()
    {
        if (!device.seek(0))
            return;
        ForwardReader reader(device);
        char riff[12];
        if (!reader.read(riff, 12) || le32(riff) != riffTag || le32(riff + 8) != fourcc("AVI "))
            return;
        into.avi = true;
        walkChunks(reader);
        if (into.sound && moviList >= 0)
            walkIdx1();
        if (into.sound && moviList >= 0)
            walkSuperIndexes();
        for (const auto &place : places)
            into.found.push_back(place.second);
    }

private:
    struct Head
    {
        qint64 at = 0;
        quint32 id = 0;
        quint32 size = 0;
        qint64 data() const { return at + 8; }
        qint64 end() const { return at + 8 + size; }
    };

    // A chunk that an index points at: where its head should be.
    struct Indexed
    {
        qint64 at = 0;
        quint32 size = 0;
        int stream = 0;
    };

    bool fail()
    {
        into.sound = false;
        return false;
    }

    bool readHead(ForwardReader &reader, Head *head) const
    {
        char bytes[8];
        head->at = reader.position();
        if (reader.remaining() < 8 || !reader.read(bytes, 8))
            return false;
        head->id = le32(bytes);
        head->size = le32(bytes + 4);
        return true;
    }

    // To the next chunk. A chunk of odd size is followed by a pad byte of
    // 0; libavformat would take any other as the first of the next chunk,
    // GStreamer passes over it.
    bool passOver(ForwardReader &reader, const Head &head)
    {
        if (!reader.skip(head.end() - reader.position()))
            return false;
        if (head.size % 2 && reader.remaining() > 0 && reader.next() != 0)
            return fail();
        return true;
    }

    bool isVideo(int stream) const
    {
        return stream >= 0 && stream < int(into.streams.size()) && into.streams[stream].video;
    }

    // How many of each video stream's first pictures one way of finding
    // them has found.
    class Tally
    {
    public:
        Tally(const std::vector<Stream> &streams, int wanted)
            : streams(streams), seen(streams.size(), 0), wanted(wanted)
        {
            // Chunks name no stream past 99.
            for (size_t stream = 0; stream < qMin<size_t>(streams.size(), 100) && wanted > 0; ++stream)
                waiting += streams[stream].video ? 1 : 0;
        }
        bool wants(int stream) const
        {
            return stream >= 0 && stream < int(streams.size()) && streams[stream].video && seen[stream] < wanted;
        }
        void count(int stream)
        {
            if (++seen[stream] == wanted)
                --waiting;
        }
        bool isDone() const { return waiting == 0; }

    private:
        const std::vector<Stream> &streams;
        std::vector<int> seen;
        const int wanted;
        int waiting = 0;
    };

    void add(qint64 offset, qint64 size, int stream)
    {
        places.emplace(offset, Picture{offset, size, stream});
    }

    void walkChunks(ForwardReader &reader);
    // The stream is the one whose list it lies in, if any.
    void readHeaderChunk(ForwardReader &reader, const Head &head, Stream *stream);
    void walkIdx1();
    bool readIdx1(ForwardReader &reader, const Head &head, Tally &tally, std::vector<Indexed> *entries);
    void walkSuperIndexes();
    // Counts in `found` the stream's pictures found by its index so far.
    bool walkStandardIndex(int stream, quint64 at, int &found);
    bool takeIndexed(const std::vector<Indexed> &entries);

    QIODevice &device;
    const qint64 fileSize;
    const int wanted;
    AviStructure &into;
    qint64 moviList = -1;          // where the first movi list's type lies
    qint64 moviEnd = -1;
    qint64 firstStreamChunk = -1;  // in that list, of any stream
    std::map<qint64, Picture> places;
};

// In file order, into every list and RIFF whatever their sizes say (the
// walk goes through their chunks anyway), as libavformat reads the pictures
// and GStreamer does without an index.
void AviStructure::Walk::walkChunks(ForwardReader &reader)
{
    std::optional<Tally> tally;
    int streamLists = 0;
    qint64 streamListEnd = -1;
    qint64 pictureListEnd = -1;
    Head head;
    while (readHead(reader, &head)) {
        if (head.id == riffTag || head.id == listTag) {
            char type[4];
            if ((head.id == listTag && head.size < 4) || !reader.read(type, 4)) {
                fail();
                return;
            }
            const qint64 end = qMin(head.end(), fileSize);
            if (head.id == listTag && le32(type) == fourcc("strl") && moviList < 0) {
                ++streamLists;
                streamListEnd = end;
            } else if (head.id == listTag && le32(type) == fourcc("movi")) {
                if (moviList < 0) {
                    if (int(into.streams.size()) != streamLists) {
                        fail();
                        return;
                    }
                    moviList = head.at + 8;
                    moviEnd = end + head.size % 2;
                    tally.emplace(into.streams, wanted);
                    if (tally->isDone())
                        return;
                }
                pictureListEnd = end;
            }
            continue;
        }
        if (head.end() > fileSize) {
            fail();
            return;
        }
        if (moviList < 0) {
            // libavformat numbers the streams by their strh, GStreamer by their strl.
            if (head.id == fourcc("strh")) {
                if (head.at >= streamListEnd || int(into.streams.size()) != streamLists - 1) {
                    fail();
                    return;
                }
                into.streams.emplace_back();
            }
            const bool described = head.at < streamListEnd && int(into.streams.size()) == streamLists;
            readHeaderChunk(reader, head, described ? &into.streams.back() : nullptr);
        } else if (const int stream = streamNamed(head.id);
                   stream >= 0 && stream < int(into.streams.size())) {
            if (firstStreamChunk < 0)
                firstStreamChunk = head.at;
            if (head.size > 0 && tally->wants(stream)) {
                tally->count(stream);
                add(head.data(), head.size, stream);
                if (tally->isDone())
                    return;
            }
        } else if (head.at < pictureListEnd && head.id != fourcc("JUNK") && head.id != fourcc("idx1")
                   && head.id != fourcc("indx") && indexedStream(head.id) < 0) {
            // libavformat looks for a chunk inside it byte by byte.
            fail();
            return;
        }
        if (!passOver(reader, head))
            return;
    }
}

void AviStructure::Walk::readHeaderChunk(ForwardReader &reader, const Head &head, Stream *stream)
{
    if (head.id == fourcc("avih") && !into.mainSize) {
        const QByteArray bytes = reader.take(qMin<qint64>(head.size, 40));
        if (bytes.size() == 40)
            into.mainSize = QSize(int(le32(bytes.constData() + 32)), int(le32(bytes.constData() + 36)));
    } else if (head.id == fourcc("strh") && stream) {
        const QByteArray bytes = reader.take(qMin<qint64>(head.size, 56));
        stream->video = bytes.startsWith("vids");
        if (bytes.size() == 56) {
            const auto at = [&bytes](int n) { return qFromLittleEndian<qint16>(bytes.constData() + 48 + 2 * n); };
            if (at(0) || at(1) || at(2) || at(3))
                stream->frame = QSize(at(2) - at(0), at(3) - at(1));
        }
    } else if (head.id == fourcc("strf") && stream && !stream->format) {
        const QByteArray bytes = reader.take(qMin<qint64>(head.size, 12));
        if (bytes.size() == 12) {
            const auto width = qint32(le32(bytes.constData() + 4));
            const auto height = qint32(le32(bytes.constData() + 8));
            // A negative height is a picture stored top down.
            stream->format = QSize(width, height == INT32_MIN ? -1 : std::abs(height));
        }
    } else if (head.id == fourcc("indx") && stream && stream->superIndexAt < 0) {
        stream->superIndexAt = head.data();
        stream->superIndexSize = head.size;
    }
}

// From the end of the first movi list on, as libavformat looks for idx1
// (GStreamer looks just there, or past one list).
void AviStructure::Walk::walkIdx1()
{
    if (moviEnd >= fileSize || !device.seek(moviEnd))
        return;
    ForwardReader reader(device);
    Tally tally(into.streams, wanted);
    std::vector<Indexed> entries;
    bool indexed = false;
    Head head;
    while (!tally.isDone() && readHead(reader, &head)) {
        if (head.id == fourcc("idx1")) {
            if (head.end() > fileSize) {
                fail();
                return;
            }
            indexed = true;
            if (!readIdx1(reader, head, tally, &entries))
                return;
        } else if (head.end() > fileSize || (indexed && head.id != listTag)) {
            break;
        }
        if (!passOver(reader, head))
            return;
    }
    takeIndexed(entries);
}

bool AviStructure::Walk::readIdx1(ForwardReader &reader, const Head &head, Tally &tally,
                                  std::vector<Indexed> *entries)
{
    // GStreamer takes the offsets from where the list's type lies when the
    // first is smaller than the list's place, else from the file's start;
    // libavformat from where the first chunk of a stream lies.
    std::optional<qint64> base;
    bool placed = false;
    for (quint32 n = 0; n < head.size / 16 && !tally.isDone(); ++n) {
        char entry[16];
        if (!reader.read(entry, 16))
            return fail();
        const quint32 id = le32(entry);
        const qint64 offset = le32(entry + 8);
        const quint32 size = le32(entry + 12);
        if (!base)
            base = offset < moviList - 8 ? moviList : 0;
        const int stream = streamNamed(id);
        if (stream < 0 || stream >= int(into.streams.size()))
            continue;
        if (!placed && (id >> 16) != fourcc("pc\0\0")) {
            placed = true;
            qint64 shift = 0;
            if (firstStreamChunk > 0 && (offset != moviList + 4 || offset + 500 > firstStreamChunk))
                shift = firstStreamChunk - offset;
            if (shift != *base)
                return fail();
        }
        if (size > 0 && tally.wants(stream)) {
            tally.count(stream);
            entries->push_back(Indexed{*base + offset, size, stream});
        }
    }
    return true;
}

// Each stream's OpenDML index, as both decoders read it before idx1: a
// super index in its header, of indexes of chunks that lie anywhere.
void AviStructure::Walk::walkSuperIndexes()
{
    for (int stream = 0; stream < int(into.streams.size()); ++stream) {
        const Stream &header = into.streams[stream];
        if (header.superIndexAt < 0)
            continue;
        char top[24];
        if (header.superIndexSize < 24 || !device.seek(header.superIndexAt) || device.read(top, 24) != 24) {
            fail();
            return;
        }
        const quint32 count = le32(top + 4);
        if (qFromLittleEndian<quint16>(top) != 4 || top[3] != 0 || count > (header.superIndexSize - 24) / 16) {
            fail();
            return;
        }
        int found = 0;
        // Named again, an index adds nothing but another pass over it.
        std::set<quint64> walked;
        for (quint32 n = 0; n < count && (!header.video || found < wanted); ++n) {
            char entry[16];
            if (!device.seek(header.superIndexAt + 24 + 16 * qint64(n)) || device.read(entry, 16) != 16)
                return;
            const quint64 at = qFromLittleEndian<quint64>(entry);
            if (walked.insert(at).second && !walkStandardIndex(stream, at, found))
                return;
        }
    }
}

bool AviStructure::Walk::walkStandardIndex(int stream, quint64 at, int &found)
{
    char top[32];
    if (at > quint64(fileSize) - 32 || !device.seek(qint64(at)) || device.read(top, 32) != 32)
        return fail();
    const quint32 size = le32(top + 4);
    const int longs = qFromLittleEndian<quint16>(top + 8);
    const quint32 count = le32(top + 12);
    const quint64 base = qFromLittleEndian<quint64>(top + 20);
    // What the two decoders take from it differs unless it is an index of
    // this stream's chunks, ix00 or 00ix, as it says of itself.
    if (indexedStream(le32(top)) != stream || size < 24 || at + 8 + size > quint64(fileSize)
        || (longs != 2 && longs != 3) || top[11] != 1 || streamNamed(le32(top + 16)) != stream
        || count > (size - 24) / (4 * quint32(longs)))
        return fail();
    if (!isVideo(stream))
        return true;
    ForwardReader reader(device);
    std::vector<Indexed> entries;
    for (quint32 n = 0; n < count && found < wanted; ++n) {
        char entry[12];
        if (!reader.read(entry, 4 * longs))
            return fail();
        const quint64 data = base + le32(entry);
        const quint32 bytes = le32(entry + 4) & 0x7fffffff;   // the top bit: no key frame
        if (bytes == 0)
            continue;
        if (data < 8 || data > quint64(fileSize))
            return fail();
        ++found;
        entries.push_back(Indexed{qint64(data) - 8, bytes, stream});
    }
    return takeIndexed(entries);
}

// An index read otherwise than the chunks it points at is read otherwise
// by the two decoders too: GStreamer takes the bytes the entry says,
// libavformat the chunk it finds there.
bool AviStructure::Walk::takeIndexed(const std::vector<Indexed> &entries)
{
    for (const Indexed &entry : entries) {
        char head[8];
        if (entry.at < 0 || entry.at > fileSize - 8 || !device.seek(entry.at) || device.read(head, 8) != 8
            || streamNamed(le32(head)) != entry.stream || le32(head + 4) != entry.size
            || entry.at + 8 + entry.size > fileSize)
            return fail();
        add(entry.at + 8, entry.size, entry.stream);
    }
    return true;
}

AviStructure::AviStructure(QIODevice &device, int pictures)
{
    Walk(device, pictures, *this).run();
}

bool AviStructure::isStatedSize(int stream, QSize size) const
{
    const Stream &header = streams.at(size_t(stream));
    return mainSize == size && header.format == size && (!header.frame || header.frame == size);
}

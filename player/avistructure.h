#ifndef AVISTRUCTURE_H
#define AVISTRUCTURE_H

#include <QSize>
#include <QtGlobal>

#include <optional>
#include <vector>

class QIODevice;

// Where the decoders of an AVI file find the first pictures of its video
// streams, found before they are let at it. GStreamer's demuxer, which
// plays the file here, goes by OpenDML's index of a stream where it has one,
// else by idx1, and reads what an entry points at, inside a JUNK chunk or
// not; without an index it takes the chunks in file order, across every
// RIFF. libavformat's takes the chunks in file order whatever the index
// says. Both take a chunk of a stream whatever its last two letters, and
// neither heeds a RIFF's size. So the walk takes the first pictures in file
// order and the first of every index. Where the decoders could read the
// structure otherwise than the walk does (a chunk running past the end, a
// pad byte that is none, an index that does not point at its chunks, a chunk
// of no known kind among the pictures), the file is not sound.
class AviStructure
{
public:
    struct Picture
    {
        qint64 offset = 0;   // of the picture's bytes
        qint64 size = 0;
        int stream = 0;
    };

    // The device is read from its start; `pictures` is how many of each
    // video stream's first pictures are found, by each way of finding them.
    AviStructure(QIODevice &device, int pictures);

    // A RIFF file of type "AVI ".
    bool isAvi() const { return avi; }
    // Every size and index followed as the decoders follow them.
    bool isSound() const { return sound; }
    // Each once, in file order.
    const std::vector<Picture> &pictures() const { return found; }
    // Whether every header that gives the stream's picture size gives this
    // one: avih, and the stream's strh and strf.
    bool isStatedSize(int stream, QSize size) const;

private:
    class Walk;

    struct Stream
    {
        bool video = false;
        std::optional<QSize> frame;    // strh's, where it gives one
        std::optional<QSize> format;   // strf's
        qint64 superIndexAt = -1;      // the data of its indx
        qint64 superIndexSize = 0;
    };

    bool avi = false;
    bool sound = true;
    std::optional<QSize> mainSize;     // avih's
    std::vector<Stream> streams;
    std::vector<Picture> found;
};

#endif

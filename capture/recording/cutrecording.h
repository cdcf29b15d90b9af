#ifndef CUTRECORDING_H
#define CUTRECORDING_H

#include <QString>
#include <QtGlobal>
#include <optional>

// An AVI file whose writer never finished it, as the program killed or the
// power gone leave a recording: libavformat's muxer writes the RIFF and movi
// sizes as 0xFFFFFFFF, and the index, only at the end. Found by walking the
// file's chunks, without trusting a size that runs past the end.
struct CutRecording
{
    // Set only for an AVI file with an open RIFF: not for one that was
    // finished, nor for a file that is no AVI.
    static std::optional<CutRecording> find(const QString &path);
    // The same from the RIFF headers alone, without walking the frames.
    static bool isCut(const QString &path);

    // Where the last whole chunk of its frames ends; what follows is the
    // chunk the cut went through.
    qint64 framesEnd = 0;
    // Whole pictures up to there, in every RIFF of the file.
    int frames = 0;
};

#endif

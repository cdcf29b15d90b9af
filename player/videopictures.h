#ifndef VIDEOPICTURES_H
#define VIDEOPICTURES_H

#include <QString>

// Whether the first pictures of a Motion-JPEG AVI file pass the picture
// reader's rules and are of the size its header gives, found before the
// media player opens it wherever its decoder would find them. The decoder
// cannot be stopped inside a picture, and its window cannot close until the
// picture is done: a picture that would cost far more than a real one holds
// the window as long. A structure that the decoder could read otherwise
// than the walk does, and anything but a regular file, is refused too. A
// file that is no AVI, or whose pictures are no JPEGs, is left to the media
// player.
class VideoPictures
{
public:
    // About a second of a recording.
    static constexpr int firstPictures = 30;

    explicit VideoPictures(const QString &path, int pictures = firstPictures);

    bool readable() const { return allReadable; }

private:
    bool allReadable = true;
};

#endif

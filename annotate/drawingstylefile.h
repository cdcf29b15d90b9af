#ifndef DRAWINGSTYLEFILE_H
#define DRAWINGSTYLEFILE_H

#include "drawingstyles.h"

#include <QString>

// "PenStyle.dat": the three drawing styles, one stream record each, with no
// header. A file that is missing, damaged or holds values no window would
// write reads as the styles of a window without a file.
class DrawingStyleFile
{
public:
    explicit DrawingStyleFile(const QString &path);

    DrawingStyles read() const;
    // Replaces the file whole or leaves the old one; false when it could
    // not, error (when given) saying why.
    bool write(const DrawingStyles &styles, QString *error = nullptr) const;

    // A real file is well under 1 KiB; anything larger is not one.
    static constexpr qint64 maximumSize = 16 * 1024;

private:
    QString path;
};

#endif

#ifndef LIBAVSUPPORT_H
#define LIBAVSUPPORT_H

// What the files that use libav share; kept from the library's users, who
// do not see libav's headers.

#include <QString>
#include <memory>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/error.h>
}

struct PacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// The error's text as libav words it.
inline QString avError(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

#endif

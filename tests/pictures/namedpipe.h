#ifndef NAMEDPIPE_H
#define NAMEDPIPE_H

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe that notes whether anyone opened it to read. Such an opening
// blocks until a writer comes, so the watch comes as the writer, notes it and
// leaves at once: the reader gets an empty pipe instead of waiting for ever.
class NamedPipe
{
public:
    explicit NamedPipe(const QString &path)
        : path(path.toLocal8Bit())
        , made(mkfifo(this->path.constData(), 0600) == 0)
        , watch([this] { watchForReaders(); })
    {
    }
    ~NamedPipe()
    {
        stopping = true;
        watch.join();
    }
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    bool isMade() const { return made; }
    bool wasOpened() const { return opened; }

private:
    void watchForReaders()
    {
        while (!stopping) {
            // Opens only while a reader has the pipe open.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const QByteArray path;
    const bool made;
    std::atomic<bool> stopping{false};
    std::atomic<bool> opened{false};
    std::thread watch;
};

#endif

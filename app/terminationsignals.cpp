/*
 * Turns SIGTERM, SIGINT and SIGHUP into the received signal through a pipe. The constructor makes
 * a non-blocking pipe, watches its read end with a notifier and installs a handler that writes the
 * signal's number as one byte; readPipe drains the pipe in the event loop. The destructor puts
 * back the earlier handlers before closing the pipe. The pipe and saved handlers are file-wide, so
 * only one instance may live at once.
 */
#include "terminationsignals.h"

#include "applog.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> endingSignals = {SIGTERM, SIGINT, SIGHUP};

int pipeEnds[2] = {-1, -1};
// What the handler may touch: the write end, set before it is installed.
volatile std::sig_atomic_t writeEnd = -1;
struct sigaction previousActions[endingSignals.size()];

void handleSignal(int number)
{
    // The handler's write can change errno, so it is put back for the code the signal interrupted.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request to end, which is all this adds.
    if (::write(writeEnd, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // Non-blocking, so the handler never stalls on a full pipe and readPipe's loop stops once the
    // pipe is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(appLog) << "Ending signals keep their default handling:" << std::strerror(errno);
        return;
    }
    // Set before sigaction, so a signal never finds the write end at -1.
    writeEnd = pipeEnds[1];
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        sigaction(endingSignals[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    // A null notifier means the pipe failed and no handler was installed.
    if (!notifier)
        return;
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        sigaction(endingSignals[i], &previousActions[i], nullptr);
    delete notifier;
    writeEnd = -1;
    ::close(pipeEnds[1]);
    ::close(pipeEnds[0]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    int last = 0;
    // Several bytes give one emit with the last: SIGINT then SIGTERM emits received(15) only.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        last = byte;
    if (last == 0)
        return;
    qCDebug(appLog).nospace() << "signal " << last << ": closing";
    emit received(last);
}

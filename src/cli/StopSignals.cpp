/*
 * Turns SIGINT and SIGTERM into the arrived() Qt signal through a non-blocking pipe. The handler
 * writes the signal number as one byte, and a QSocketNotifier on the read end calls readPipe() in
 * the event loop. The pipe ends and saved handlers are file-level, so one instance watches at a
 * time; the destructor restores the saved handlers before closing the pipe.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zanthe {

namespace {

int pipeEnds[2] = {-1, -1};
constexpr std::array<int, 2> Watched = {SIGINT, SIGTERM};
struct sigaction previous[Watched.size()];

void onSignal(int signalNumber)
{
    // errno is saved and restored so the interrupted code never sees the write's error.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means a stop is already on its way: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
    // A second instance finds the pipe open and stays inactive, as does one whose pipe cannot be
    // made.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("SIGINT and SIGTERM cannot be watched");
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Watched.size(); ++i)
        ::sigaction(Watched[i], &action, &previous[i]);
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < Watched.size(); ++i)
        ::sigaction(Watched[i], &previous[i], nullptr);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::readPipe()
{
    unsigned char byte = 0;
    // Reads until the non-blocking pipe is empty and emits once per byte, so signals that arrived
    // together each emit.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        emit arrived(int(byte));
}

} // namespace zanthe

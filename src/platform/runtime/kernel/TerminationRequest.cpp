// The desktop ends a program with SIGTERM (log-out, a session manager, `kill`). Left to its default
// the signal ends the process at once and the settings are never written; here it becomes the
// application's own quit, run from the event loop: the signal handler only writes a byte to a pipe
// whose reading end the loop watches.

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/RuntimeInternal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace rt::platform {

namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void onTerminationRequest(int) {
    const char byte = 1;
    // Nothing to do when the pipe is full: a quit is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

} // namespace

void quitOnTerminationRequest() {
    if (pipeEnds[0] >= 0 || !QCoreApplication::instance()) return;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    // Lives as long as the application object; the signal may come at any time. With the
    // application the pipe goes too, and a signal after that writes to no pipe.
    auto* notifier =
        new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QObject::destroyed, [] {
        const int readEnd = pipeEnds[0], writeEnd = pipeEnds[1];
        pipeEnds[0] = pipeEnds[1] = -1;
        ::close(readEnd);
        ::close(writeEnd);
    });
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        if (Application* app = Application::instance()) guarded([app] { app->quit(); });
    });
    struct sigaction action {};
    action.sa_handler = onTerminationRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace rt::platform

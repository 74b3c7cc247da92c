#include "platform/ui/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/Exception.h"

namespace {

int pipeFds[2] = {-1, -1};  // written by the handler, read by the main loop

void Handler(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

void Drain() {
    char buffer[16];
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
}

sigset_t TerminationSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    return mask;
}

// A child of any thread starts with the signals as a program expects them,
// however it was started (QProcess, startDetached, QDesktopServices): it
// inherits the mask of the thread that forked it, and a program run with
// them blocked could never be ended by them.
void UnblockInChild() {
    const sigset_t mask = TerminationSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &mask, nullptr);
}

// Takes the mask blocked in the program's threads, for good.
void WaitForSignals() {
    BlockTerminationSignals();
    const sigset_t mask = TerminationSignals();
    for (;;) {
        int signal = 0;
        if (::sigwait(&mask, &signal) == 0) Handler(signal);
    }
}

// Leaves the running loops now and every loop that runs from now on.
void LeaveEveryLoop(QCoreApplication* app) {
    auto* again = new QTimer(app);  // owned by the application
    QObject::connect(again, &QTimer::timeout, app, [] { QCoreApplication::exit(0); });
    again->start(50);
    QCoreApplication::exit(0);
}

} // namespace

void BlockTerminationSignals() {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, UnblockInChild); });
    const sigset_t mask = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &mask, nullptr);
}

void ExitOnTerminationSignal() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) throw Exception("ExitOnTerminationSignal sem aplicação");
    if (pipeFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0)
            throw Exception("Não foi possível preparar o término por sinal");
        auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, app);  // owned by the application
        QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
            Drain();
            LeaveEveryLoop(app);
        });
        std::thread(WaitForSignals).detach();
    }
    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

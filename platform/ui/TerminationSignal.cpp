#include "platform/ui/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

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

} // namespace

void ExitOnTerminationSignal() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) throw Exception("ExitOnTerminationSignal sem aplicação");
    if (pipeFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0)
            throw Exception("Não foi possível preparar o término por sinal");
        auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, app);  // owned by the application
        QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
            Drain();
            QCoreApplication::exit(0);
        });
    }
    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

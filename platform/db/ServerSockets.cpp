#include "platform/db/ServerSockets.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/tcp.h>  // the system's struct tcp_info, with the bytes received
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// TCP states as the system numbers them (include/net/tcp_states.h).
constexpr int TcpSynSent = 2;
constexpr int TcpClose = 7;

// The sockets that note what this thread connects, when any.
thread_local TServerSockets* watching = nullptr;

using TConnect = int (*)(int, const sockaddr*, socklen_t);

// The system's connect(), the one this program's stands in front of.
TConnect SystemConnect() {
    static const TConnect system = reinterpret_cast<TConnect>(dlsym(RTLD_NEXT, "connect"));
    return system;
}

bool TcpInfo(int fd, tcp_info& info) {
    socklen_t size = sizeof info;
    return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0;
}

} // namespace

// Every connect() of the process passes here (the link exports it, so the
// client library, loaded later, calls it too); only the one of a watched
// thread is noted.
extern "C" int connect(int fd, const sockaddr* address, socklen_t size) {
    const bool internet = address && (address->sa_family == AF_INET || address->sa_family == AF_INET6);
    if (watching && internet && !watching->Note(fd)) {
        errno = ETIMEDOUT;
        return -1;
    }
    const TConnect system = SystemConnect();
    if (!system) {
        errno = ENOSYS;
        return -1;
    }
    return system(fd, address, size);
}

TServerSockets::~TServerSockets() {
    for (const int fd : fds_) close(fd);
}

TServerSockets::TWatch::TWatch(TServerSockets& sockets) : previous_(watching) { watching = &sockets; }

TServerSockets::TWatch::~TWatch() { watching = previous_; }

bool TServerSockets::Note(int fd) {
    std::lock_guard lock(mutex_);
    if (cut_) return false;
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own >= 0) fds_.push_back(own);
    return true;
}

bool TServerSockets::Answered() const {
    std::lock_guard lock(mutex_);
    for (const int fd : fds_) {
        tcp_info info{};
        if (TcpInfo(fd, info) && info.tcpi_state != TcpSynSent && info.tcpi_bytes_received > 0) return true;
    }
    return false;
}

void TServerSockets::Cut() {
    std::lock_guard lock(mutex_);
    cut_ = true;
    for (const int fd : fds_) shutdown(fd, SHUT_RDWR);
}

void TServerSockets::Deadline(int seconds) {
    std::lock_guard lock(mutex_);
    const int on = 1, interval = 1, probes = 2;
    const unsigned unacknowledged = static_cast<unsigned>(seconds) * 1000u;
    for (const int fd : fds_) {
        setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
        setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
    }
}

bool TServerSockets::GaveUp() const {
    std::lock_guard lock(mutex_);
    for (const int fd : fds_) {
        tcp_info info{};
        if (TcpInfo(fd, info) && info.tcpi_state == TcpClose &&
            (info.tcpi_retransmits > 0 || info.tcpi_probes > 0 || info.tcpi_backoff > 0))
            return true;
    }
    return false;
}

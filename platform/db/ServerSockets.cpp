#include "platform/db/ServerSockets.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/tcp.h>  // the system's struct tcp_info, with the bytes received
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// TCP states as the system numbers them (include/net/tcp_states.h).
constexpr int TcpSynSent = 2;
constexpr int TcpClose = 7;
constexpr int TcpListen = 10;

// A TCP socket of this process, held through a descriptor of our own while
// it is looked at: the library may close its own meanwhile, and a number
// reused for something else is never touched.
struct TTcpSocket {
    int fd;
    ino_t inode;
};

// Calls `f` once for each TCP socket of this process.
template <class F>
void ForEachTcpSocket(F f) {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    std::vector<ino_t> seen;
    while (const dirent* d = readdir(fds)) {
        const int number = std::atoi(d->d_name);
        if (number == dirfd(fds) || (number == 0 && d->d_name[0] != '0')) continue;
        const int fd = fcntl(number, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) continue;
        struct stat st {};
        int type = 0, domain = 0;
        socklen_t size = sizeof type;
        socklen_t domainSize = sizeof domain;
        if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) &&
            std::find(seen.begin(), seen.end(), st.st_ino) == seen.end() &&
            getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM &&
            getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &domainSize) == 0 &&
            (domain == AF_INET || domain == AF_INET6)) {
            seen.push_back(st.st_ino);
            f(TTcpSocket{fd, st.st_ino});
        }
        close(fd);
    }
    closedir(fds);
}

// The remote port of each TCP socket of this network namespace by inode, as
// the system lists them: the only place that names the server of a socket
// still connecting.
std::map<ino_t, int> RemotePortsByInode() {
    std::map<ino_t, int> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the titles
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
                continue;
            const size_t colon = remote.rfind(':');
            int port = 0;
            if (colon == std::string::npos ||
                std::from_chars(remote.data() + colon + 1, remote.data() + remote.size(), port, 16).ec != std::errc())
                continue;
            ports[static_cast<ino_t>(inode)] = port;
        }
    }
    return ports;
}

int PeerPort(int fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return 0;
    if (peer.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
    if (peer.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
    return 0;
}

// Goes over the sockets to `port` that an attempt opened (not in `before`),
// telling `f` of each whether the server has sent anything on it.
template <class F>
void ForEachAttemptSocket(int port, const std::vector<ino_t>& before, F f) {
    std::map<ino_t, int> ports;
    bool portsRead = false;
    ForEachTcpSocket([&](const TTcpSocket& s) {
        if (std::find(before.begin(), before.end(), s.inode) != before.end()) return;
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(s.fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || info.tcpi_state == TcpListen) return;
        int remote = PeerPort(s.fd);
        if (remote == 0 && info.tcpi_state == TcpSynSent) {
            if (!portsRead) ports = RemotePortsByInode();
            portsRead = true;
            const auto it = ports.find(s.inode);
            remote = it == ports.end() ? 0 : it->second;
        }
        if (remote == port) f(s.fd, info.tcpi_state != TcpSynSent && info.tcpi_bytes_received > 0);
    });
}

} // namespace

std::vector<ino_t> SocketInodes() {
    std::vector<ino_t> inodes;
    ForEachTcpSocket([&](const TTcpSocket& s) { inodes.push_back(s.inode); });
    return inodes;
}

void DeadlineOnServerSockets(int port, int seconds) {
    const int on = 1, interval = 1, probes = 2;
    const unsigned unacknowledged = static_cast<unsigned>(seconds) * 1000u;
    ForEachTcpSocket([&](const TTcpSocket& s) {
        if (PeerPort(s.fd) != port) return;
        setsockopt(s.fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        setsockopt(s.fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
        setsockopt(s.fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        setsockopt(s.fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
        setsockopt(s.fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
    });
}

TAttemptSockets InspectAttemptSockets(int port, const std::vector<ino_t>& before) {
    TAttemptSockets found;
    ForEachAttemptSocket(port, before, [&](int, bool answered) { ++(answered ? found.Answered : found.Unanswered); });
    return found;
}

TAttemptSockets CutAttemptSockets(int port, const std::vector<ino_t>& before, bool answeredToo) {
    TAttemptSockets cut;
    ForEachAttemptSocket(port, before, [&](int fd, bool answered) {
        if (answered && !answeredToo) return;
        // On a socket still connecting this is the system's way to wake the
        // thread blocked in its connect(); the library closes its own.
        shutdown(fd, SHUT_RDWR);
        ++(answered ? cut.Answered : cut.Unanswered);
    });
    return cut;
}

std::vector<ino_t> NewSocketInodes(int port, const std::vector<ino_t>& before) {
    std::vector<ino_t> inodes;
    ForEachTcpSocket([&](const TTcpSocket& s) {
        if (std::find(before.begin(), before.end(), s.inode) == before.end() && PeerPort(s.fd) == port)
            inodes.push_back(s.inode);
    });
    return inodes;
}

bool SocketGaveUp(const std::vector<ino_t>& inodes) {
    bool gaveUp = false;
    ForEachTcpSocket([&](const TTcpSocket& s) {
        if (std::find(inodes.begin(), inodes.end(), s.inode) == inodes.end()) return;
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(s.fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TcpClose &&
            (info.tcpi_retransmits > 0 || info.tcpi_probes > 0 || info.tcpi_backoff > 0))
            gaveUp = true;
    });
    return gaveUp;
}

/*
 * Acquire opens the lock file and takes a non-blocking exclusive flock, keeping the descriptor in
 * fd_ as the sign of ownership; Release and the destructor close it.
 */
#include "platform/os/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"

SingleInstance::SingleInstance(std::string lockFile) : lockFile_(std::move(lockFile)) {}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire() {
    if (Held()) return true;
    int fd = AbrirPrivado(lockFile_, O_RDWR);
    if (fd < 0)
        throw Exception("Não foi possível abrir o arquivo de trava " + lockFile_ + ": " + std::strerror(errno));
    int rc;
    // Retried when a signal interrupts the call.
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        ::close(fd);
        // EWOULDBLOCK means another holder has it; any other error raises. The descriptor is
        // already closed either way.
        if (err == EWOULDBLOCK) return false;
        throw Exception("Não foi possível travar o arquivo " + lockFile_ + ": " + std::strerror(err));
    }
    fd_ = fd;
    return true;
}

void SingleInstance::Release() {
    if (!Held()) return;
    ::close(fd_);  // closing the only descriptor of the open file drops the lock
    fd_ = -1;
}

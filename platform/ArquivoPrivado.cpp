#include "platform/ArquivoPrivado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void ArquivoSoDoDono(const std::string& caminho) {
    // No O_TRUNC: whatever the file holds is the caller's to keep or replace.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 07700);
    ::close(fd);
}

/*
 * Keeps the executable path through its last slash, "/a/b/prog" giving "/a/b/"; an empty,
 * unreadable path raises.
 */
#include "platform/os/ProgramFolder.h"

#include <unistd.h>

#include "platform/Exception.h"
#include "platform/os/ProcessList.h"

std::string ProgramFolder() {
    std::string exe = ExecutablePath(::getpid());
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) throw Exception("Não foi possível identificar a pasta do programa");
    return exe.substr(0, slash + 1);
}

#pragma once
// Running processes found by the base name of their executable, read from the
// link /proc/<pid>/exe (the full name, unlike the 15-character `comm`).
// A process whose link cannot be read (another user's, a kernel thread, a
// zombie) is not seen, which is what a normal user can see of them anyway.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

enum class ProcessOwner { AnyUser, CurrentUser };

// Full path of the process's executable, without the " (deleted)" the kernel
// adds when the file was removed or replaced; empty when it cannot be read.
std::string ExecutablePath(pid_t pid);

// Processes whose executable base name equals `exeName` without regard to
// (ASCII) case.
std::vector<pid_t> FindProcesses(std::string_view exeName, ProcessOwner owner = ProcessOwner::AnyUser);

// True when any process (of any user) runs an executable of that base name,
// compared without regard to case.
bool IsProgramRunning(std::string_view exeName);

// Sends SIGTERM to every process of the current user whose executable base
// name is exactly `exeName` (case counts), never to this process itself.
// Returns how many were signalled.
int TerminateProcesses(std::string_view exeName);

#pragma once
// Starting programs without a shell (posix_spawn). The child starts in a
// session of its own (it outlives this program and its terminal), with
// default signal handling, no blocked signals and no inherited descriptors
// beyond standard input, output and error.
#include <sys/types.h>

#include <string>
#include <vector>

struct SpawnResult {
    pid_t pid = -1;
    std::string error;  // why the start failed; empty on success
    explicit operator bool() const { return pid > 0; }
};

// argv[0] is the program: a path, or a bare name looked up in PATH.
// The caller must collect the child with WaitProgram.
SpawnResult SpawnProgram(const std::vector<std::string>& argv);

// As SpawnProgram, but the child is collected in the background when it ends
// (no zombie is left), for programs this one never waits for.
SpawnResult SpawnProgramDetached(const std::vector<std::string>& argv);

// Waits for a child started by SpawnProgram; the status as waitpid gives it
// (WIFEXITED, WTERMSIG, ...), or -1 when it is not a child of this process.
int WaitProgram(pid_t pid);

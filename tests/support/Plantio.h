#pragma once
// What another local user may have put where the program writes (in a
// folder others may write): a link to a file of the program's user, or a
// file of their own open to all. The tests run as root; what they plant is
// then given to `nobody`. Without root only the cases with nothing planted
// run.
#include <functional>
#include <filesystem>

// Runs `escreve` (which writes `alvo`) under umask 0 with, in turn: nothing
// at `alvo`; another user's link there to a file of this user; another
// user's 0666 file there. Each time `alvo` must end a regular file of this
// user, 0600, that `confere` accepts (the content written), the linked file
// and the other user's file untouched: what was there replaced, never
// written through.
void ConfereGravacaoPrivada(const std::filesystem::path& alvo, const std::function<void()>& escreve,
                            const std::function<void(const std::filesystem::path&)>& confere);

// For what is written on in place (a log, a printer port's file): under
// umask 0, a missing file is created 0600 and one of this user open to
// others is closed (0600) and written; another user's link, and another
// user's 0666 file, are left as they were and nothing of the write reaches
// them. `escreve` writes `alvo` and says nothing of a refusal (what the
// writer does then is its test's to check).
void ConfereAberturaPrivada(const std::filesystem::path& alvo, const std::function<void()>& escreve);

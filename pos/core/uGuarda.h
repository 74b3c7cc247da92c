#pragma once
// The guard every form handler runs in: an Exception that escapes the
// handler rolls the shared transaction back (rollback-retaining) and is
// shown as an error dialog, so no failure ever ends the program.
#include <functional>

void ExecutaComGuarda(const std::function<void()>& acao);

#pragma once
// Who this terminal is to the database server: a random token made at the
// program's first run and kept in its folder (`terminal.id`, the user's
// alone). Its connections carry it, so that the ones a link gone silent or
// a terminal switched off left on the server are known as this terminal's,
// and as no other's (TDbConnectionParams::Terminal).
#include <string>

// The token kept in `pasta` (made there when missing); "" when the folder
// can be neither read nor written: the connections then carry none, and
// the ones left on the server go only when the system gives them up.
std::string IdentidadeDoTerminal(const std::string& pasta);

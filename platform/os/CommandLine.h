#pragma once
// A command line written the Windows way, split into arguments without a
// shell: blanks (space, tab) separate arguments; double quotes group blanks
// into one argument and are removed; inside quotes, "" stands for one ";
// "" alone is an empty argument; backslashes are plain characters (they are
// path separators in such lines, not escapes).
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitCommandLine(std::string_view commandLine);

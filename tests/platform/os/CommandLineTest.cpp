/*
 * Checks how SplitCommandLine splits a command line into arguments: blanks and tabs separate them,
 * quotes group text and join it to what touches them, a doubled quote inside quotes gives one
 * literal quote, and an unclosed quote runs to the end.
 */
#include "platform/os/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitCommandLine, WindowsQuoting) {
    using Args = std::vector<std::string>;
    // In the last case the backslash before the quote stays in the argument and the quote still
    // closes it, giving "C:\dir\" and then "x".
    struct Case { const char* line; Args expected; } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"/opt/pdv/Impressao/srv", {"/opt/pdv/Impressao/srv"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {"\"/opt/meu pdv/srv\" -x", {"/opt/meu pdv/srv", "-x"}},
        {"prog \"um arg\"cola", {"prog", "um argcola"}},
        {"prog a\" b \"c", {"prog", "a b c"}},
        {"prog \"\" fim", {"prog", "", "fim"}},
        {"prog \"diz \"\"oi\"\"\"", {"prog", "diz \"oi\""}},
        {"prog \"sem fim", {"prog", "sem fim"}},
        {"C:\\PDV\\srv.exe \"C:\\dir\\\" x", {"C:\\PDV\\srv.exe", "C:\\dir\\", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

} // namespace

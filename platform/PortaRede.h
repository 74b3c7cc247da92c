#pragma once
// A TCP port as a setting holds it: digits only, 1 to 65535, blanks around
// them ignored.
#include <string>
#include <string_view>

// The port of `texto`; `padrao` when it is blank. Any other text raises
// Exception naming the setting (`nome`, "Porta SMTP") and what it accepts.
int LePorta(std::string_view texto, int padrao, const std::string& nome);

#pragma once
// TCP ports on this machine's loopback addresses for the tests' own servers.
#include <string>

// A port nothing listens on at the moment (raises when none can be had).
int PortaLivre(const std::string& host = "127.0.0.1");
// Whether something accepts connections there.
bool Responde(const std::string& host, int porta);

#pragma once
// Port names as the settings write them, turned into the Linux device paths
// they stand for, and device nodes opened without ever creating a file.
#include <string>

// "COMn" -> /dev/ttyS(n-1), "LPTn" -> /dev/lp(n-1); any other text as it is.
std::string CaminhoDispositivo(const std::string& porta);

// Opens an existing device node (never O_CREAT). Raises Exception
// "Porta %s não encontrada" when it does not exist, "Porta %s não acessível"
// with the system's reason when it cannot be opened, and
// "Porta %s não é um dispositivo" when the path is a regular file or a folder.
int AbrirDispositivo(const std::string& porta, int flags);

#pragma once
// Files replaced whole or not at all. The bytes go to a temporary file of
// the same folder, named after the file ("rota.ini" → "rota.ini.k3Q9xZ": the
// file's name, a dot and six letters or digits), reach the disk, and the
// temporary takes the file's name: a program killed at any moment leaves
// the previous content or the new one, never a cut or empty file, and at
// most a temporary, which the helpers below remove.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace arquivo {

// Writes `bytes` as `arquivo` with the permissions `modo`, its temporaries
// left by earlier writes of it removed first (those untouched for a minute:
// a younger one may belong to a write still running). A failure removes the
// temporary, leaves the file as it was and raises Exception with the cause.
void GravarAtomico(const std::filesystem::path& arquivo, std::string_view bytes, mode_t modo = 0644);

// Whether `nome` is the name of a temporary this helper writes for a file of
// the program: the name of an XML or INI file, a dot and six letters or
// digits.
bool EhTemporario(std::string_view nome);

// Removes every temporary (EhTemporario) in `pasta` and its subfolders,
// whatever its age: for the start of the program, when no write of its own
// can be running. Links are not followed; a folder that is missing or
// cannot be read is skipped, and so are "" and the root folder. Returns how
// many were removed.
size_t RemoverTemporarios(const std::filesystem::path& pasta);

} // namespace arquivo

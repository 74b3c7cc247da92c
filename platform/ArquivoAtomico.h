#pragma once
// Files replaced whole or not at all. The bytes go to a temporary file of
// the same folder, reach the disk, and the temporary takes the file's name:
// a program killed at any moment leaves the previous content or the new
// one, never a cut or empty file, and at most a temporary.
//
// A temporary is named so that no person would name a file so, with the
// machine and the process writing it: "rota.ini" is written through
// ".rota.ini~pdv-gravando~caixa1~4242~k3Q9xZ" (a dot, the file's name, the
// mark, the machine, the process number and six letters or digits). While
// it is written, a note of it stays in the folder given to AnotarGravacoesEm;
// RemoverTemporarios goes over those notes only, never over the folders of
// the files, so its cost does not grow with the files kept there, and it
// never touches a file it did not write itself.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace arquivo {

// Writes `bytes` as `arquivo` with the permissions `modo`. A link is written
// through: the file it leads to is replaced and the link stays. A failure
// removes the temporary, leaves the file as it was and raises Exception with
// the cause.
void GravarAtomico(const std::filesystem::path& arquivo, std::string_view bytes, mode_t modo = 0644);

// Whether `nome` is the name of a temporary written by GravarAtomico.
bool EhTemporario(std::string_view nome);

// The folder (a folder of the program's own, created when missing) where
// the writes of this process note their temporaries while they run. Until
// it is given, writes note nothing.
void AnotarGravacoesEm(const std::filesystem::path& pasta);

// Removes the temporaries noted by writes of this machine whose process is
// gone (killed while writing), with their notes. A temporary of another
// machine (a folder shared over the network) or of a process still running
// stays: its write may be in flight. Returns how many were removed.
size_t RemoverTemporarios();

} // namespace arquivo

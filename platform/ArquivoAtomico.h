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
// it is written, a note of it (a link named after the writer and when it
// started) stays in the folder given to AnotarGravacoesEm; RemoverTemporarios
// goes over those notes only, never over the folders of the files, so its
// cost does not grow with the files kept there. It follows no link on its
// way to a temporary and touches only a file of this user that a note of
// its own folder names, with that note's writer in its name.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace arquivo {

// A file written in place of `arquivo`, under a temporary of its own folder
// (created new, O_EXCL, following no link, 0600 whatever the umask) that
// takes the file's name by a rename once whole and on the disk. What was at
// that name (a link of another user, another user's file, an older copy) is
// replaced, never written through; a link of this user or the
// administrator's is followed and the file it leads to replaced (see
// AlvoDaGravacao). A device, a pipe or a folder at the name is refused. The
// new file is this user's, 0600; `modo`, when given, sets its permissions.
// Any failure raises Exception with the cause; one before Conclui, or an
// object dropped without it, removes the temporary and leaves the file as
// it was.
class TAnotacao;
class TGravacao {
public:
    explicit TGravacao(const std::filesystem::path& arquivo, std::optional<mode_t> modo = std::nullopt);
    ~TGravacao();
    TGravacao(const TGravacao&) = delete;
    TGravacao& operator=(const TGravacao&) = delete;

    void Escreve(std::string_view bytes);
    // The temporary for a library that writes to a file by its name
    // ("/proc/self/fd/N"): the name reaches this very file, whatever is done
    // meanwhile in its folder. What the library writes counts once it closes.
    std::string Caminho() const;
    // Brings the temporary to the disk and gives it the file's name.
    void Conclui();

private:
    std::filesystem::path arquivo_;
    std::filesystem::path destino_;
    std::filesystem::path pasta_;
    std::filesystem::path temporario_;
    std::unique_ptr<TAnotacao> nota_;
    int fd_ = -1;
};

// Writes `bytes` as `arquivo`, whole or not at all (a TGravacao).
void GravarAtomico(const std::filesystem::path& arquivo, std::string_view bytes,
                   std::optional<mode_t> modo = std::nullopt);

// Whether `nome` is the name of a temporary written by GravarAtomico.
bool EhTemporario(std::string_view nome);

// The folder (a folder of the program's own, created 0700 when missing)
// where the writes of this process note their temporaries while they run.
// Until it is given, or while it is not a folder of this user closed to
// others (a link, another's), writes note nothing.
void AnotarGravacoesEm(const std::filesystem::path& pasta);

// Removes the temporaries noted by writes of this machine whose process is
// gone (killed while writing, or a process of an earlier boot, though
// another now has its number), with their notes. A temporary of another
// machine (a folder shared over the network) or of a process still running
// stays: its write may be in flight. Returns how many were removed.
size_t RemoverTemporarios();

} // namespace arquivo

#pragma once
// Every file the program writes is its user's alone and is never reached
// through what another user put in its place. Whole files are replaced
// through arquivo::GravarAtomico / arquivo::TGravacao; the files written on
// as they stand (logs added to, a printer port's file) are opened by
// AbrirPrivado.
//
// A link on the way is followed only while it is this user's or the
// administrator's (a technician's link to settings kept elsewhere); a link
// of another user (planted in a folder others may write) is where the
// write stops: GravarAtomico replaces it, AbrirPrivado refuses it.
#include <filesystem>
#include <string>
#include <system_error>

// The path a write to `caminho` reaches: its links followed while they are
// this user's or the administrator's, up to a file, a missing name or a link
// of another user. Links in a loop raise Exception.
std::filesystem::path AlvoDaGravacao(const std::filesystem::path& caminho);

// Opens `caminho` to write on it as it stands (`flags`: the access mode,
// with O_APPEND to add to it or O_TRUNC to empty it), creating it 0600 when
// missing whatever the umask. Only a regular file of this user is opened;
// its permissions are closed to others (0600 for 0644) before a byte is
// written, and it is emptied only then. Returns the descriptor (close on
// exec), or -1 with errno: ELOOP for a link of another user, EPERM for a
// file of another user, EINVAL for what is no regular file (a device, a
// pipe: never opened, never replaced), or the system's own cause.
int AbrirPrivado(const std::filesystem::path& caminho, int flags);

// Creates the folder `pasta` and those missing above it as
// std::filesystem::create_directories does, but each new one this user's
// alone (0700) whatever the umask, so that no other user can put a link or
// a file in it; a folder that exists is left as it is. The first form
// raises std::filesystem::filesystem_error, the second sets `erro`.
void CriarPastas(const std::filesystem::path& pasta);
void CriarPastas(const std::filesystem::path& pasta, std::error_code& erro);

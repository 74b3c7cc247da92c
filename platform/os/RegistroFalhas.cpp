#include "platform/os/RegistroFalhas.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "platform/ArquivoPrivado.h"
#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/os/ProgramFolder.h"

std::string ArquivoFalhas() { return ProgramFolder() + "pdv.log"; }

void RegistraFalha(const std::string& onde, const std::string& causa) {
    std::string linha = FormatBR::DataHora(Now()) + " " + onde + ": " + causa;
    for (char& c : linha)
        if (c == '\r' || c == '\n') c = ' ';
    linha += '\n';
    std::cerr << linha;
    try {
        // A link or another user's file there is refused: the line goes to standard error only.
        const int arquivo = AbrirPrivado(ArquivoFalhas(), O_WRONLY | O_APPEND);
        if (arquivo < 0) return;  // the log is a help, never a new failure
        const ssize_t escrito = ::write(arquivo, linha.data(), linha.size());
        static_cast<void>(escrito);
        ::close(arquivo);
    } catch (const std::exception&) {
        // no program folder: standard error alone
    }
}

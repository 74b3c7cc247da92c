/*
 * Appends timestamped trace lines to a file that is opened afresh for each line and closed at
 * once, so nothing stays open between lines, and masks credential header values before they are
 * traced. Nothing is written when the file name is empty or the file does not open.
 */
#include "fiscal/ssl/FiscTraceHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/ArquivoPrivado.h"
#include "fiscal/base/FiscStrUtil.h"

void TTraceHttp::Escrever(std::string_view texto) const {
    if (!Ativo()) return;
    const auto agora = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(agora);
    // The millisecond part of the same instant, so the stamp reads hours, minutes and seconds plus
    // three digits of milliseconds.
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char hora[16];
    std::snprintf(hora, sizeof hora, "%02d:%02d:%02d:%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    const int f = AbrirPrivado(FArquivo, O_WRONLY | O_APPEND);
    if (f < 0) return;
    const std::string linha = std::string(hora) + " - " + std::string(texto) + "\r\n";
    // A short or failed write is ignored, like a file that does not open.
    static_cast<void>(::write(f, linha.data(), linha.size()));
    ::close(f);
}

// Works line by line, keeping each line's own terminator; the header name keeps its original case,
// and only the value becomes " ***".
std::string TTraceHttp::SemCredenciais(std::string_view cabecalhos) {
    std::string r;
    size_t inicio = 0;
    while (inicio < cabecalhos.size()) {
        size_t fim = cabecalhos.find('\n', inicio);
        // A last line without '\n' runs to the end of the text.
        if (fim == std::string_view::npos) fim = cabecalhos.size() - 1;
        std::string linha(cabecalhos.substr(inicio, fim - inicio + 1));
        const std::string minusculas = fiscstr::Lower(linha);
        for (const char* nome : {"authorization:", "proxy-authorization:"}) {
            if (minusculas.starts_with(nome)) {
                const bool crlf = linha.ends_with("\r\n");
                linha = linha.substr(0, std::string_view(nome).size()) + " ***" + (crlf ? "\r\n" : "\n");
            }
        }
        r += linha;
        inicio = fim + 1;
    }
    return r;
}

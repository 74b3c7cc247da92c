#pragma once
// The optional trace of the HTTPS transport: one line per step appended to a
// file, "hh:nn:ss:zzz - text". Credentials never reach it: the values of the
// Authorization and Proxy-Authorization headers are written as "***", and the
// bodies go through MascararSegredos. A file that cannot be written is ignored.
#include <string>
#include <string_view>

class TTraceHttp {
public:
    explicit TTraceHttp(std::string arquivo) : FArquivo(std::move(arquivo)) {}
    bool Ativo() const { return !FArquivo.empty(); }
    void Escrever(std::string_view texto) const;
    // Header lines with the credentials masked.
    static std::string SemCredenciais(std::string_view cabecalhos);

private:
    std::string FArquivo;
};

#pragma once
// The terminal's settings file rota.ini, read with its defaults: a text key
// that is missing or empty, or an integer key that is missing, empty or zero,
// takes its default, and the default is written back into the file. The
// writes are held until GravaPadroes, which writes them section by section
// in the order asked, so a new file gets its sections in that order.
// Paths stored the Windows way are read with "/" separators.
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

class TRotaIni {
public:
    explicit TRotaIni(std::string fileName);

    std::string Texto(std::string_view secao, std::string_view chave, const std::string& padrao);
    std::string Caminho(std::string_view secao, std::string_view chave, const std::string& padrao);
    int Inteiro(std::string_view secao, std::string_view chave, int padrao);

    // Writes the pending defaults: sections in this order first (keys in the
    // order they were read), then any other section in reading order.
    void GravaPadroes(const std::vector<std::string>& ordemSecoes = {});

    TIniFile& Ini() { return ini_; }

private:
    struct TPadrao {
        std::string secao, chave, valor;
    };
    TIniFile ini_;
    std::vector<TPadrao> pendentes_;
};

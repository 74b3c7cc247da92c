#pragma once
// Municipality lookup over the cache file of IBGE codes ("FiscIBGE.txt").
// The file is UTF-8 text with one municipality per line, "code;name"
// (for example "3550308;São Paulo"); the state comes from the code's first two
// digits. Blank lines are skipped; any other malformed line is an error.
#include <filesystem>
#include <string>
#include <vector>

struct TFiscCidade {
    int CodMunicipio = 0;
    std::string Municipio;
    std::string UF;
};

class TFiscIBGE {
public:
    static constexpr const char* NomeArquivoPadrao = "FiscIBGE.txt";

    const std::filesystem::path& CacheArquivo() const { return FCacheArquivo; }
    // The file is (re)read on the next search when the path or the file changed.
    void CacheArquivo(const std::filesystem::path& arquivo) { FCacheArquivo = arquivo; }

    // Raise Exception when the file is missing or malformed.
    std::vector<TFiscCidade> BuscarPorCodigo(int codMunicipio);
    // Name compared without case, accents or surrounding blanks; state exactly.
    std::vector<TFiscCidade> BuscarPorNome(const std::string& municipio, const std::string& uf);

private:
    void Carregar();

    std::filesystem::path FCacheArquivo{NomeArquivoPadrao};
    std::filesystem::path FCarregado;
    std::filesystem::file_time_type FDataCarregado{};
    std::vector<TFiscCidade> FCidades;
};

// The shared lookup object, created on first use (main thread only).
TFiscIBGE& ObterFiscIBGE();

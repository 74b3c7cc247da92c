/*
 * Resolves municipalities by IBGE code or by name and state from a semicolon-separated text file,
 * reading it into memory lazily. Both searches call Carregar first, which rereads the file only
 * when the configured path or its modification time differs from the last successful load, so
 * edits to the file are picked up without restarting. Names are compared through ChaveNome, which
 * folds accents and case.
 */
#include "fiscal/base/FiscIBGE.h"

#include <charconv>
#include <fstream>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "platform/Exception.h"

namespace {

// Upper case without accents, for comparing names typed in different ways.
std::string ChaveNome(const std::string& nome) {
    // Latin-1 letters U+00C0..U+00FF (second byte 0x80..0xBF after 0xC3) and
    // their letter without accent; '\0' keeps the character.
    static const char semAcento[] = "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUY\0\0"
                                    "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUY\0Y";
    std::string r;
    const std::string t = fiscstr::Trim(nome);
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        // A 0xC3 lead byte followed by a byte in 0x80..0xBF is a two-byte UTF-8 letter; when its
        // table entry is not '\0' both bytes become one plain letter, otherwise the bytes are
        // copied unchanged.
        if (c == 0xC3 && i + 1 < t.size()) {
            const unsigned char c2 = static_cast<unsigned char>(t[i + 1]);
            if (c2 >= 0x80 && c2 <= 0xBF && semAcento[c2 - 0x80] != '\0') {
                r += semAcento[c2 - 0x80];
                ++i;
                continue;
            }
        }
        r += static_cast<char>(c);
    }
    // Upper changes only ASCII letters, so this runs after the accents are folded.
    return fiscstr::Upper(r);
}

} // namespace

void TFiscIBGE::Carregar() {
    std::error_code ec;
    const auto data = std::filesystem::last_write_time(FCacheArquivo, ec);
    if (ec) throw Exception("Arquivo de municípios não encontrado: " + FCacheArquivo.string());
    // The same path with the same timestamp means the cached list is still current.
    if (FCarregado == FCacheArquivo && FDataCarregado == data) return;
    std::ifstream in(FCacheArquivo);
    if (!in) throw Exception("Não foi possível ler o arquivo de municípios: " + FCacheArquivo.string());
    // Lines go into a local vector first, so a malformed line throws while the previous list and
    // load markers stay intact.
    std::vector<TFiscCidade> cidades;
    std::string linha;
    // n also counts blank lines, so the number in the error message matches the line in the file.
    for (int n = 1; std::getline(in, linha); ++n) {
        if (fiscstr::Trim(linha).empty()) continue;
        const size_t sep = linha.find(';');
        const std::string codigo = fiscstr::Trim(linha.substr(0, sep));
        TFiscCidade c;
        const auto [fim, erro] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), c.CodMunicipio);
        c.Municipio = sep == std::string::npos ? std::string() : fiscstr::Trim(linha.substr(sep + 1));
        // The first two digits are the state code, e.g. 3550308 / 100000 = 35.
        c.UF = CodigoUFParaUF(c.CodMunicipio / 100000);
        // The code must be exactly seven characters, all parsed as one number, and must map to a
        // state.
        if (erro != std::errc() || fim != codigo.data() + codigo.size() || codigo.size() != 7 ||
            c.Municipio.empty() || c.UF.empty())
            throw Exception("Linha " + std::to_string(n) + " inválida no arquivo de municípios " +
                            FCacheArquivo.string());
        cidades.push_back(std::move(c));
    }
    FCidades = std::move(cidades);
    FCarregado = FCacheArquivo;
    FDataCarregado = data;
}

std::vector<TFiscCidade> TFiscIBGE::BuscarPorCodigo(int codMunicipio) {
    Carregar();
    std::vector<TFiscCidade> r;
    // Every matching entry is returned; an unknown code gives an empty vector.
    for (const auto& c : FCidades)
        if (c.CodMunicipio == codMunicipio) r.push_back(c);
    return r;
}

std::vector<TFiscCidade> TFiscIBGE::BuscarPorNome(const std::string& municipio, const std::string& uf) {
    Carregar();
    const std::string chave = ChaveNome(municipio);
    std::vector<TFiscCidade> r;
    for (const auto& c : FCidades)
        if (c.UF == uf && ChaveNome(c.Municipio) == chave) r.push_back(c);
    return r;
}

TFiscIBGE& ObterFiscIBGE() {
    // A function-local static, constructed on the first call.
    static TFiscIBGE ibge;
    return ibge;
}

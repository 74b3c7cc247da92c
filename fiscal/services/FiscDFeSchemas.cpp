/*
 * Finds schema files by base name and version. On first use, or when asked for a different folder,
 * the folder's .xsd names are cached in sorted order. A request first tries the exact file name
 * for the version. Failing that, it takes the highest versioned file at or below the wanted
 * version. The free helpers split the version out of a file name, format it and parse it back.
 */
#include "fiscal/services/FiscDFeSchemas.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <strings.h>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/Decimal.h"

namespace fs = std::filesystem;

namespace {

// Case-insensitive equality of two views of the same length, compared byte by byte up to that
// length.
bool MesmoTexto(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool ComecaCom(std::string_view texto, std::string_view prefixo) {
    return texto.size() >= prefixo.size() && MesmoTexto(texto.substr(0, prefixo.size()), prefixo);
}

}  // namespace

// The offset of 2 skips the "_v" separator: "consStatServ_v4.00.xsd" gives "4.00". With no ".xsd"
// after it, fim is npos and the whole remainder is returned.
std::string ExtrairVersaoArqSchema(std::string_view arquivo) {
    const size_t inicio = arquivo.find(SeparadorVersaoSchema);
    if (inicio == std::string_view::npos) return {};
    std::string_view resto = arquivo.substr(inicio + 2);
    const size_t fim = resto.find(".xsd");
    return std::string(resto.substr(0, fim));
}

std::string FormatarVersao(double versao) {
    // Written as a negation so that NaN also gives empty text.
    if (!(versao > 0)) return {};
    return decimal::Format(versao, 2);
}

// The whole text must be consumed: "4.00" gives 4, while "4.00a" or an empty text gives 0.
double StrToVersao(std::string_view texto) {
    double v = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    return erro == std::errc() && fim == texto.data() + texto.size() ? v : 0;
}

std::string NomeServicoToNomeSchema(std::string_view servico) {
    bool ok = false;
    const TLayOut layout = ServicoToLayOut(ok, servico);
    return ok ? SchemaNFeToStr(LayOutToSchema(layout)) : std::string();
}

// An unreadable or missing folder yields no entries and ends up in the same exception as an empty
// one. A file named just ".xsd" is skipped by the length test.
void TSchemasDFe::ListarPasta() {
    std::error_code erro;
    for (const auto& entrada : fs::directory_iterator(FPathSchemas, erro)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.size() > 4 && MesmoTexto(std::string_view(nome).substr(nome.size() - 4), ".xsd"))
            FListaDeSchemas.push_back(nome);
    }
    if (FListaDeSchemas.empty())
        throw EFiscDFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + FPathSchemas);
    std::sort(FListaDeSchemas.begin(), FListaDeSchemas.end());
}

std::string TSchemasDFe::AcharArquivoSchema(const std::string& nome, double& versao, const std::string& pastaSchemas) {
    if (nome.empty()) return {};
    std::string resultado;
    double melhor = 0;
    // A new folder discards the cached list, so the next step lists it again.
    if (pastaSchemas != FPathSchemas) {
        FListaDeSchemas.clear();
        FPathSchemas = pastaSchemas;
    }
    if (FListaDeSchemas.empty()) ListarPasta();
    // For example nome "nfe" and versao 4 look for "nfe_v4.00.xsd"; versao 0 looks for "nfe.xsd".
    const std::string procurado = nome + (versao != 0 ? SeparadorVersaoSchema + FormatarVersao(versao) : "") + ".xsd";
    auto exato = std::find_if(FListaDeSchemas.begin(), FListaDeSchemas.end(),
                              [&](const std::string& e) { return MesmoTexto(e, procurado); });
    if (exato != FListaDeSchemas.end()) {
        resultado = *exato;
        // On an exact match the caller's version is kept as it was.
        melhor = versao;
    } else if (versao > 0) {
        const std::string prefixo = nome + SeparadorVersaoSchema;
        for (const std::string& entrada : FListaDeSchemas) {
            if (!ComecaCom(entrada, prefixo)) continue;
            const double v = StrToVersao(ExtrairVersaoArqSchema(entrada));
            if (v > 0 && v > melhor && v <= versao) {
                resultado = entrada;
                melhor = v;
            }
        }
    }
    versao = melhor;
    // The file name is joined to the folder only when something was found, so "not found" stays an
    // empty string.
    return resultado.empty() ? resultado : (fs::path(FPathSchemas) / resultado).string();
}

/*
 * Loads the service-address table once, from an override file or the built-in resource, into an
 * in-memory INI and answers look-ups on it. A look-up starts in the model_UF_environment section
 * and picks the key for the wanted version or the closest lower one. It then follows each
 * section's "Usar" entry to another section until a URL turns up, raising on a loop, a missing
 * section or a section with neither. The WSDL and SoapAction entries of the section that finally
 * gave the URL name further sections, where the service name and SOAP action are looked up the
 * same way.
 */
#include "fiscal/services/FiscDFeServicos.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscDFeSchemas.h"
#include "fiscal/services/FiscRecursos.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

// A trailing carriage return is dropped so CRLF and LF tables split the same way.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::istringstream in(texto);
    for (std::string linha; std::getline(in, linha);) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

// The override file's bytes; nothing when there is no name or no file.
std::string LerTabelaSobreposta(const std::string& nome) {
    std::error_code erro;
    // A missing file is not an error here: the caller then uses the built-in table.
    if (nome.empty() || !fs::exists(nome, erro)) return {};
    const std::string inicio = "Não foi possível ler a tabela de serviços " + nome + ": ";
    // Once the name exists, anything that cannot be read raises instead of silently falling back.
    if (!fs::is_regular_file(nome, erro)) throw EFiscDFeException(inicio + "não é um arquivo");
    std::ifstream in(nome, std::ios::binary);
    if (!in) throw EFiscDFeException(inicio + std::strerror(errno));
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::vector<std::string> LerTabelaServicos(const std::string& IniServicos, const std::string& ResourceName) {
    // An override that is empty on disk also falls back to the resource, since both cases yield
    // empty text. Either source is converted from Windows-1252 to UTF-8 before splitting.
    std::string texto = LerTabelaSobreposta(fiscstr::Trim(IniServicos));
    if (texto.empty()) texto = std::string(LerRecurso(ResourceName));
    return Linhas(utf8::FromWin1252(texto));
}

void TDFeServicos::LerParams() { Params = LerTabelaServicos(IniServicos, ResourceName); }

// Each look-up calls this with the default true, so the table is parsed only once. Passing false
// reloads from Params, for instance after they were replaced.
void TDFeServicos::CarregarIniParams(bool somenteUmaVez) {
    if (somenteUmaVez && FCarregado) return;
    if (Params.empty()) LerParams();
    std::string texto;
    for (const std::string& linha : Params) texto += linha + "\n";
    FIniParams.SetText(texto);
    FCarregado = true;
}

std::string TDFeServicos::LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                                                  double& Versao) {
    CarregarIniParams();
    if (!FIniParams.SectionExists(NomeSessao)) return {};
    // Keys are compared in upper case: service "NfeStatusServico" at 4.00 tries key
    // "NFESTATUSSERVICO_4.00" first.
    const std::string prefixo = fiscstr::Upper(NomeServico + "_");
    std::string chave = prefixo + FormatarVersao(Versao);
    double achada = Versao;
    // When the exact key is absent, the section's keys are scanned for the highest version at or
    // below the wanted one. With keys _3.10 and _4.00 and a wanted 4.01, the result is key _4.00
    // and Versao 4.00.
    if (FIniParams.ReadString(NomeSessao, chave, "").empty()) {
        achada = 0;
        for (const std::string& k : FIniParams.ReadSection(NomeSessao)) {
            const std::string maiuscula = fiscstr::Upper(k);
            if (maiuscula.rfind(prefixo, 0) != 0) continue;
            const double v = StrToVersao(std::string_view(maiuscula).substr(prefixo.size()));
            if (v > achada && v <= Versao) {
                achada = v;
                chave = maiuscula;
            }
        }
    }
    Versao = achada;
    // When no versioned key qualifies (including a wanted version of 0), Versao becomes 0 and the
    // plain service name is read as the key.
    return FIniParams.ReadString(NomeSessao, achada > 0 ? chave : NomeServico, "");
}

void TDFeServicos::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                               std::string& Servico) {
    Servico = LerServicoChaveDeParams(NomeSessao, NomeServico, Versao);
}

// The version found for the URL is passed on to the WSDL and SOAP-action look-ups, which may lower
// it further. Outputs are cleared first, so a section without those entries leaves them empty.
void TDFeServicos::LerSecao(const std::string& secao, const std::string& servico, double& versao, std::string& url,
                            std::string& wsdl, std::string& soapAction) {
    url = LerServicoChaveDeParams(secao, servico, versao);
    const std::string secaoWsdl = FIniParams.ReadString(secao, "WSDL", "");
    wsdl.clear();
    if (!secaoWsdl.empty()) LerDeParams(secaoWsdl, servico, versao, wsdl);
    const std::string secaoSoap = FIniParams.ReadString(secao, "SoapAction", "");
    soapAction.clear();
    if (!secaoSoap.empty()) LerDeParams(secaoSoap, servico, versao, soapAction);
}

void TDFeServicos::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                      TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico, double& Versao,
                                      std::string& URL, std::string& Servico, std::string& SoapAction) {
    if (ModeloDFe.empty()) throw EFiscDFeException("ModeloDFe não pode ser vazio");
    if (UF.empty()) throw EFiscDFeException("UF não pode ser vazia");
    CarregarIniParams();
    // For example model "NFe", UF "SP" and production give section "NFe_SP_P"; any other
    // environment uses the "H" suffix.
    std::string secao = ModeloDFe + "_" + UF + "_" + (TipoAmbiente == taProducao ? "P" : "H");
    // The work copy keeps the caller's Versao intact across redirections; each hop starts again
    // from the wanted version.
    double w = Versao;
    LerSecao(secao, NomeServico, w, URL, Servico, SoapAction);
    std::string visitadas;
    while (URL.empty()) {
        // The visited sections are kept as one ";"-joined text and searched for the section name.
        if (visitadas.find(secao) != std::string::npos)
            throw EFiscDFeException("Redirecionamento circular detectado: Sessão " + Entre(secao) + " no arquivo " +
                                    Entre(ResourceName));
        visitadas += ";" + secao;
        if (!FIniParams.SectionExists(secao))
            throw EFiscDFeException("Sessão " + Entre(secao) + ", não encontrada no arquivo " + Entre(ResourceName));
        // A section without the service's URL must redirect through "Usar"; its value is the next
        // section to read.
        const std::string usar = FIniParams.ReadString(secao, "Usar", "");
        if (usar.empty())
            throw EFiscDFeException("URL para o serviço " + Entre(NomeServico) + " não encontrada na sessão " +
                                    Entre(secao) + " no arquivo " + Entre(ResourceName));
        secao = usar;
        w = Versao;
        LerSecao(secao, NomeServico, w, URL, Servico, SoapAction);
    }
    // The schema callback receives the wanted version, not the one the table gave; a positive
    // answer overrides w.
    if (FVersaoSchema) {
        const double versaoSchema = FVersaoSchema(NomeServico, Versao);
        if (versaoSchema > 0) w = versaoSchema;
    }
    // The caller's version changes only when something positive was found, so a table hit on the
    // unversioned key (0) leaves it as asked.
    if (w > 0) Versao = w;
}

// VersaoBase is a by-value copy; the look-up may lower it, but only the URL is returned.
std::string TDFeServicos::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                         TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                         double VersaoBase) {
    std::string url, servico, soapAction;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url, servico, soapAction);
    return url;
}

// Returns the settled version, which is the table's or the schema's, or the base when neither gave
// a positive one.
double TDFeServicos::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                       TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                       double VersaoBase) {
    std::string url, servico, soapAction;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url, servico, soapAction);
    return VersaoBase;
}

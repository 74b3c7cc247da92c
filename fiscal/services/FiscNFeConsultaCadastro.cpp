/*
 * Builds the taxpayer-register request and reads its answer. DefinirURL checks the state and looks
 * up the NF-e address for it. DefinirDadosMsg picks the one document to ask through
 * DocumentoConsultado, which raises on a bad or missing one. TratarResposta keeps the whole parsed
 * answer in RetConsCad and copies its header fields out.
 */
#include "fiscal/services/FiscNFeConsultaCadastro.h"

#include <cctype>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"

namespace {

std::string Elemento(const char* nome, const std::string& valor) {
    return std::string("<") + nome + ">" + valor + "</" + nome + ">";
}

// An IE is digits, or the word ISENTO; anything else is refused before it
// reaches the request.
bool IEAceita(const std::string& ie) {
    // The caller upper-cases and trims, so "isento" also passes. Otherwise 1 to 14 characters that
    // SoNumeros accepts.
    if (ie == "ISENTO") return true;
    return !ie.empty() && ie.size() <= 14 && fiscstr::SoNumeros(ie);
}

}  // namespace

void TNFeConsultaCadastro::Clear() {
    TNFeWebService::Clear();
    Status = stNFeCadastro;
    Layout = LayNfeCadastro;
    ArqEnv = "ped-cad";
    ArqResp = "cad";
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    cUF = 0;
    dhCons = TDateTime();
    RetConsCad = TRetConsCad();
}

void TNFeConsultaCadastro::DefinirURL() {
    const std::string uf = fiscstr::Upper(fiscstr::Trim(UF));
    // "EX" is refused even when ValidarUF accepts it.
    if (!ValidarUF(uf) || uf == "EX") throw EFiscNFeException("UF inválida para a consulta de cadastro: " + UF);
    // The model is always "NFe", whatever model the component emits.
    LerURL("NFe", uf, FPConfiguracoesNFe.WebServices().Ambiente, VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF));
}

std::string TNFeConsultaCadastro::DocumentoConsultado() const {
    const std::string cnpj = fiscstr::ApenasNumeros(CNPJ);
    const std::string ie = fiscstr::Upper(fiscstr::Trim(IE));
    const std::string cpf = fiscstr::ApenasNumeros(CPF);
    // A non-blank CNPJ is chosen even when invalid: it throws instead of falling back to IE or
    // CPF. Example: "12.345.678/0001-95" is sent as 12345678000195 if ValidarCNPJ accepts it.
    if (!fiscstr::Trim(CNPJ).empty()) {
        if (!ValidarCNPJ(cnpj)) throw EFiscNFeException("CNPJ inválido para a consulta de cadastro: " + CNPJ);
        return Elemento("CNPJ", cnpj);
    }
    if (!ie.empty()) {
        if (!IEAceita(ie)) throw EFiscNFeException("IE inválida para a consulta de cadastro: " + IE);
        return Elemento("IE", ie);
    }
    if (!fiscstr::Trim(CPF).empty()) {
        if (!ValidarCPF(cpf)) throw EFiscNFeException("CPF inválido para a consulta de cadastro: " + CPF);
        return Elemento("CPF", cpf);
    }
    throw EFiscNFeException("Informe o CNPJ, a IE ou o CPF a consultar no cadastro");
}

void TNFeConsultaCadastro::DefinirDadosMsg() {
    // UF is normalised the same way as in DefinirURL. An exception from DocumentoConsultado leaves
    // DadosMsg unchanged.
    DadosMsg = "<ConsCad xmlns=\"" + FPNFe.GetNameSpaceURI() + "\" versao=\"" + VersaoServico +
               "\"><infCons><xServ>CONS-CAD</xServ>" + Elemento("UF", fiscstr::Upper(fiscstr::Trim(UF))) +
               DocumentoConsultado() + "</infCons></ConsCad>";
}

bool TNFeConsultaCadastro::TratarResposta() {
    ExtrairRetWS({"consultaCadastro4Result", "consultaCadastro2Result", "nfeResultMsg"});
    TRetConsCad lido;
    lido.XmlRetorno = RetWS;
    // RetConsCad is replaced only after a successful read, so a failed one leaves what Clear set.
    if (!RespostaLida(lido.LerXml())) return false;
    RetConsCad = std::move(lido);
    versao = RetConsCad.versao;
    verAplic = RetConsCad.verAplic;
    cStat = RetConsCad.cStat;
    xMotivo = RetConsCad.xMotivo;
    cUF = RetConsCad.cUF;
    dhCons = RetConsCad.dhCons;
    Msg = xMotivo;
    return cStat == 111 || cStat == 112;
}

// Cadastros counts the records kept in RetConsCad.InfCad.
std::string TNFeConsultaCadastro::GerarMsgLog() {
    return "Versão Layout: " + versao + " \r\nVersão Aplicativo: " + verAplic + " \r\nStatus Código: " +
           std::to_string(cStat) + " \r\nStatus Descrição: " + xMotivo + " \r\nUF: " + CodigoUFParaUF(cUF) +
           " \r\nConsulta: " + DataHoraOuVazio(dhCons) +
           " \r\nCadastros: " + std::to_string(RetConsCad.InfCad.Count()) + " \r\n";
}

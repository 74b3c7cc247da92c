/*
 * Requests the voiding of a range of NF-e numbers. The justification is checked when it is set,
 * and the year, series and range when the message is built. The signed inutNFe becomes DadosMsg
 * without its XML declaration. TratarResposta copies the answer's fields onto the object, and for
 * cStat 102 or 563 GuardarProcessado joins the sent request and the answer into a ProcInutNFe,
 * named from the request's id and saved when saving is on. Only 102 makes the call return true.
 */
#include "fiscal/services/FiscNFeInutilizacao.h"

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscValidador.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/nfe/FiscNFe.Inut.h"
#include "fiscal/nfe/FiscNFe.RetInut.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"
#include "platform/Utf8.h"

namespace {

// The first year of the NF-e.
constexpr int CPrimeiroAno = 2006;

// The current calendar year, used as the upper bound for the year to void.
int AnoAtual() { return DecodeDateTime(Now()).year; }

}  // namespace

void TNFeInutilizacao::SetJustificativa(const std::string& valor) {
    const std::string texto = fiscstr::Trim(valor);
    if (texto.empty())
        GerarException("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica");
    else if (utf8::Length(texto) < 15)
        GerarException("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo "
                       "15 caracteres");
    else if (const std::string problema = ProblemaTextoFiscal(texto, 15, 255); !problema.empty())
        GerarException("A Justificativa para Inutilização " + problema);
    FJustificativa = texto;
}

void TNFeInutilizacao::Clear() {
    TNFeWebService::Clear();
    Status = stNFeInutilizacao;
    Layout = LayNfeInutilizacao;
    ArqEnv = "ped-inu";
    ArqResp = "inu";
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    dhRecbto = TDateTime();
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    // Environment and UF start from the settings, and a read answer overwrites both.
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
}

void TNFeInutilizacao::DefinirURL() {
    bool ok = false;
    // The model number goes through its text form, and a code StrToModeloDF does not know stops
    // the call.
    const TModeloDF modelo = StrToModeloDF(ok, std::to_string(Modelo));
    if (!ok) throw EFiscNFeException("Modelo Inválido: " + std::to_string(Modelo));
    const auto& ws = FPConfiguracoesNFe.WebServices();
    LerURL(ModeloDFToNome(modelo), ws.UF(), ws.Ambiente, VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF));
}

// The range the authority's layout can take, checked before anything is sent.
void TNFeInutilizacao::ConferirFaixa() const {
    constexpr int CMaiorNumero = 999999999;
    // The year has two digits (0 to 99) or four (2000 to 2099), so 150 or 1999 fails here.
    if (!((Ano >= 0 && Ano <= 99) || (Ano >= 2000 && Ano <= 2099)))
        throw EFiscNFeException("Ano inválido para a inutilização: " + std::to_string(Ano) +
                                " (informe o ano com dois ou quatro dígitos, de 2000 em diante)");
    // The authority takes no year before the NF-e's and none still to come.
    const int ano = Ano < 100 ? 2000 + Ano : Ano, atual = AnoAtual();
    if (ano < CPrimeiroAno || ano > atual)
        throw EFiscNFeException("Ano inválido para a inutilização: " + std::to_string(ano) + " (de " +
                                std::to_string(CPrimeiroAno) + " até o ano atual, " + std::to_string(atual) + ")");
    if (Serie < 0 || Serie > 999)
        throw EFiscNFeException("Série inválida para a inutilização: " + std::to_string(Serie) + " (de 0 a 999)");
    if (NumeroInicial < 1 || NumeroFinal < 1 || NumeroInicial > CMaiorNumero || NumeroFinal > CMaiorNumero)
        throw EFiscNFeException("Os números da faixa a inutilizar vão de 1 a 999999999 (informados " +
                                std::to_string(NumeroInicial) + " a " + std::to_string(NumeroFinal) + ")");
    // Equal numbers are allowed and void a single number.
    if (NumeroInicial > NumeroFinal)
        throw EFiscNFeException("O número inicial (" + std::to_string(NumeroInicial) + ") é maior que o final (" +
                                std::to_string(NumeroFinal) + ")");
}

void TNFeInutilizacao::DefinirDadosMsg() {
    // Runs first, so a bad range throws before anything is signed.
    ConferirFaixa();
    const auto& ws = FPConfiguracoesNFe.WebServices();
    TinutNFe inut;
    inut.tpAmb = ws.Ambiente;
    inut.cUF = ws.UFCodigo();
    // The year is sent as given, with two or four digits.
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.modelo = Modelo;
    inut.serie = Serie;
    inut.nNFIni = NumeroInicial;
    inut.nNFFin = NumeroFinal;
    inut.xJust = FJustificativa;
    inut.Versao = VersaoServico;
    inut.NameSpaceURI = FPNFe.GetNameSpaceURI();
    const std::string texto = ConverterXMLParaUTF8(inut.GerarXML());
    // AssinarDadosMsg leaves the signed XML in DadosMsg, which the next line reworks.
    AssinarDadosMsg(texto, "inutNFe", "infInut", "Falha ao assinar Inutilização Nota Fiscal Eletrônica ");
    // The signed request goes inside the SOAP body, where no declaration may be.
    DadosMsg = RemoverDeclaracaoXML(DadosMsg);
    // The id built during generation later names the processed file through GerarPrefixoArquivo.
    ID = inut.IDInutilizacao;
}

bool TNFeInutilizacao::TratarResposta() {
    ExtrairRetWS({"nfeInutilizacaoNF2Result", "nfeInutilizacaoNFResult", "nfeResultMsg"});
    TRetInutNFe r;
    r.XmlRetorno = RetWS;
    // When the answer cannot be read, every field keeps its previous value.
    if (!RespostaLida(r.LerXml())) return false;
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.dhRecbto;
    Protocolo = r.nProt;
    Msg = xMotivo;
    // 563 also keeps the processed record, but the call still returns false.
    if (cStat == 102 || cStat == 563) GuardarProcessado();
    return cStat == 102;
}

void TNFeInutilizacao::GuardarProcessado() {
    auto& arquivos = FPConfiguracoesNFe.Arquivos();
    // DadosMsg has no declaration and RetWS is the answer's content, so the record has a single
    // UTF-8 declaration at its head.
    XML_ProcInutNFe = std::string(CDeclaracaoXMLUTF8) + "<ProcInutNFe versao=\"" + VersaoServico + "\" xmlns=\"" +
                      FPNFe.GetNameSpaceURI() + "\">" + DadosMsg + RetWS + "</ProcInutNFe>";
    bool ok = false;
    const std::string modelo = ModeloDFToNome(StrToModeloDF(ok, std::to_string(Modelo)));
    // The folder is split by CNPJ only when SepararPorCNPJ is set.
    std::string pasta = arquivos.GetPathInu(arquivos.SepararPorCNPJ ? CNPJ : "", "", modelo);
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    // NomeArquivo is set even when saving is off.
    NomeArquivo = pasta + GerarPrefixoArquivo() + "-procInutNFe.xml";
    if (arquivos.Salvar) FPNFe.Gravar(NomeArquivo, XML_ProcInutNFe);
}

// Only the digits of the trimmed ID are kept.
std::string TNFeInutilizacao::GerarPrefixoArquivo() { return fiscstr::ApenasNumeros(fiscstr::Trim(ID)); }

std::string TNFeInutilizacao::GerarMsgLog() {
    return "Versão Layout: " + versao + " \r\nAmbiente: " + TpAmbToStr(TpAmb) + " \r\nVersão Aplicativo: " + verAplic +
           " \r\nStatus Código: " + std::to_string(cStat) + " \r\nStatus Descrição: " + xMotivo +
           " \r\nUF: " + CodigoUFParaUF(cUF) + " \r\nRecebimento: " +
           DataHoraOuVazio(dhRecbto) + " \r\n";
}

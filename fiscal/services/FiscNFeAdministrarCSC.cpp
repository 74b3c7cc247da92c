/*
 * Builds the CSC administration request (admCscNFCe) of the NFC-e and reads its answer. Clear
 * resets the answer fields and takes the environment from the web-service settings. It leaves the
 * request fields RaizCNPJ, indOP, idCsc and codigoCsc as the caller set them. DefinirDadosMsg
 * checks those inputs and writes DadosMsg, and TratarResposta copies the parsed answer into the
 * public fields and reports success by cStat. GerarMsgLog gives only counts and status, and every
 * text handed to TextoParaSalvar goes through MascararSegredos.
 */
#include "fiscal/services/FiscNFeAdministrarCSC.h"

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"
#include "fiscal/xml/FiscMascaraSegredos.h"
#include "fiscal/xml/FiscXmlDocument.h"

namespace {

// The authority's answers that carry out the operation: query, new code, revocation.
bool Realizada(int cStat) { return cStat == 150 || cStat == 151 || cStat == 152; }

// idCsc has six digits in the request.
constexpr int CMaiorIdCsc = 999999;

// The form the authority's schema gives the code: 16 to 36 letters without
// accents or digits.
bool CodigoCscValido(const std::string& codigo) {
    // Length counts bytes, and any byte outside the three ASCII ranges fails the loop, so each
    // byte of a multi-byte accented letter is refused.
    if (codigo.size() < 16 || codigo.size() > 36) return false;
    for (char c : codigo)
        if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) return false;
    return true;
}

}  // namespace

void TNFeAdministrarCSC::Clear() {
    TNFeWebService::Clear();
    Status = stAdmCSCNFCe;
    Layout = LayAdministrarCSCNFCe;
    ArqEnv = "ped-csc";
    ArqResp = "csc";
    versao.clear();
    // tpAmb and indOpRetorno start from the settings and the requested operation, so a failed read
    // leaves these and not an older answer.
    tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    indOpRetorno = indOP;
    cStat = 0;
    xMotivo.clear();
    dadosCsc.clear();
}

void TNFeAdministrarCSC::DefinirDadosMsg() {
    // Digits are taken before the cut, so "12.345.678/0001-90" gives "12345678". Fewer than 8
    // digits fail the size check below.
    const std::string raiz = fiscstr::ApenasNumeros(RaizCNPJ).substr(0, 8);
    if (raiz.size() != 8) GerarException("Raiz do CNPJ inválida: informe os 8 primeiros dígitos do CNPJ");
    const bool revogacao = indOP == ioRevogaCSC;
    // Only a revocation sends dadosCsc, so the identifier and code are checked only then. A query
    // or new-code request ignores them.
    if (revogacao && (idCsc <= 0 || fiscstr::Trim(codigoCsc).empty()))
        GerarException("Para revogar um CSC informe o seu identificador e o seu código");
    if (revogacao && idCsc > CMaiorIdCsc)
        GerarException("Identificador do CSC inválido: " + std::to_string(idCsc) + " (no máximo 6 dígitos)");
    if (revogacao && !CodigoCscValido(fiscstr::Trim(codigoCsc)))
        GerarException("Código do CSC inválido: deve ter de 16 a 36 letras sem acento ou dígitos, como a SEFAZ o "
                       "forneceu");
    TFiscXmlDocument documento;
    auto pedido = documento.CreateElement("admCscNFCe", FPNFe.GetNameSpaceURI());
    pedido->SetAttribute("versao", VersaoServico);
    // The request's environment comes from the settings, not from the tpAmb field, which holds the
    // answer's.
    pedido->AddChild("tpAmb")->SetContent(TpAmbToStr(FPConfiguracoesNFe.WebServices().Ambiente));
    pedido->AddChild("indOp")->SetContent(IndOperacaoToStr(indOP));
    pedido->AddChild("raizCNPJ")->SetContent(raiz);
    if (revogacao) {
        TFiscXmlNode* dados = pedido->AddChild("dadosCsc");
        // idCsc passed the 1..999999 check above, so PoeZeros with width 6 never gets more than
        // six digits.
        dados->AddChild("idCsc")->SetContent(fiscstr::PoeZeros(std::to_string(idCsc), 6));
        dados->AddChild("codigoCsc")->SetContent(fiscstr::Trim(codigoCsc));
    }
    documento.SetRoot(std::move(pedido));
    documento.SetSaveOptions(XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
    DadosMsg = fiscstr::Trim(documento.Xml());
}

bool TNFeAdministrarCSC::TratarResposta() {
    ExtrairRetWS({"admCscNFCeResult", "nfeResultMsg"});
    TRetAdmCscNFCe lido;
    lido.XmlRetorno = RetWS;
    // On a failed read the fields keep what Clear left, and false is returned.
    if (!RespostaLida(lido.LerXml())) return false;
    versao = lido.versao;
    tpAmb = lido.tpAmb;
    // When the answer has no indOp, the value set by Clear (the requested operation) stays.
    if (lido.indOpInformado) indOpRetorno = lido.indOp;
    cStat = lido.cStat;
    xMotivo = lido.xMotivo;
    dadosCsc = std::move(lido.dadosCsc);
    Msg = xMotivo;
    return Realizada(cStat);
}

// Only the status: the codes are secrets.
std::string TNFeAdministrarCSC::GerarMsgLog() {
    return "Versão Layout: " + versao + "\r\nAmbiente: " + TpAmbToStr(tpAmb) + "\r\nOperação: " +
           IndOperacaoToStr(indOpRetorno) + "\r\nStatus Código: " + std::to_string(cStat) +
           "\r\nStatus Descrição: " + xMotivo + "\r\nCSC recebidos: " + std::to_string(dadosCsc.size()) + "\r\n";
}

// The exception is ignored, so every failure gives the same text.
std::string TNFeAdministrarCSC::GerarMsgErro(const std::exception&) {
    return "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.";
}

std::string TNFeAdministrarCSC::TextoParaSalvar(const std::string& conteudo) const {
    return MascararSegredos(conteudo);
}

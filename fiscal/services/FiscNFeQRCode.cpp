#include "fiscal/services/FiscNFeQRCode.h"

#include <algorithm>
#include <cctype>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscDFeServicos.h"
#include "platform/Hexa.h"

namespace {

// SP, PR and MS read the digest value (and, in version 1, the date) in lower-case hex.
bool HexMinusculo(int cUF) { return cUF == 35 || cUF == 41 || cUF == 50; }

std::string Chave(const TNFe& nfe) { return fiscstr::ApenasNumeros(nfe.infNFe.ID); }

// The emission-type digit of the key is 9: offline contingency.
bool Offline(const std::string& chave) { return chave.size() >= 35 && chave[34] == '9'; }

std::string Dinheiro(const Currency& valor) { return valor.ToString(2); }

std::string Dia(TDateTime data) {
    const int dia = DecodeDateTime(data).day;
    return (dia < 10 ? "0" : "") + std::to_string(dia);
}

int IdNumerico(const std::string& id) {
    const std::string t = fiscstr::Trim(id);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) return 0;
    try {
        return std::stoi(t);
    } catch (const std::exception&) {
        return 0;
    }
}

std::string Destinatario(const TNFe& nfe) {
    return fiscstr::Trim(!nfe.Dest.idEstrangeiro.empty() ? nfe.Dest.idEstrangeiro
                                                         : fiscstr::ApenasNumeros(nfe.Dest.CNPJCPF));
}

std::string ComP(const std::string& base) { return base.find("?p=") == std::string::npos ? base + "?p=" : base; }

}  // namespace

TNFeQRCode::TNFeQRCode(TDFeServicos& servicos, TpcnVersaoQrCode versaoQRCode, std::string CSC, std::string IdCSC,
                       TAssinar assinar)
    : FServicos(servicos), FVersaoQRCode(versaoQRCode), FCSC(std::move(CSC)), FIdCSC(std::move(IdCSC)),
      FAssinar(std::move(assinar)) {}

TpcnVersaoQrCode TNFeQRCode::AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML) {
    if (AVersaoXML != ve400) return veqr000;
    return std::max(AVersaoQRCode, veqr100);
}

std::string TNFeQRCode::GetURLQRCode(const TNFe& FNFe) const {
    bool ok = true;
    const TpcnVersaoDF layout = DblToVersaoDF(ok, FNFe.infNFe.Versao);
    switch (AjustarVersaoQRCode(FVersaoQRCode, layout)) {
    case veqr200: return Versao2(FNFe);
    case veqr300: return Versao3(FNFe);
    default: return Versao1(FNFe);
    }
}

std::string TNFeQRCode::GetURLConsultaNFCe(int CUF, TFiscTipoAmbiente TipoAmbiente, double Versao) const {
    bool ok = true;
    const TpcnVersaoQrCode qr = AjustarVersaoQRCode(FVersaoQRCode, DblToVersaoDF(ok, Versao));
    return FServicos.LerURLDeParams("NFCe", CodigoUFParaUF(CUF), TipoAmbiente, "URL-ConsultaNFCe",
                                    VersaoQrCodeToDbl(qr));
}

std::string TNFeQRCode::Base(const TNFe& nfe, double versaoQR) const {
    return FServicos.LerURLDeParams("NFCe", CodigoUFParaUF(nfe.Ide.cUF), nfe.Ide.tpAmb, "URL-QRCode", versaoQR);
}

// A hidden built-in substitute would only give a QR code the authority
// refuses: an empty CSC is reported instead.
const std::string& TNFeQRCode::CSCObrigatorio() const {
    if (FCSC.empty()) throw EFiscNFeException("CSC não informado");
    return FCSC;
}

std::string TNFeQRCode::Versao1(const TNFe& nfe) const {
    const std::string& csc = CSCObrigatorio();
    const std::string chave = Chave(nfe);
    std::string id = std::to_string(IdNumerico(FIdCSC));
    id.insert(0, id.size() < 6 ? 6 - id.size() : 0, '0');
    const bool minusculo = HexMinusculo(nfe.Ide.cUF);
    const std::string dest = Destinatario(nfe);
    std::string params = "chNFe=" + chave + "&nVersao=100&tpAmb=" + TpAmbToStr(nfe.Ide.tpAmb);
    if (!dest.empty()) params += "&cDest=" + dest;
    params += "&dhEmi=" + ParaHexa(DataHoraComFusoUF(nfe.Ide.cUF, nfe.Ide.dEmi), minusculo) +
              "&vNF=" + Dinheiro(nfe.Total.ICMSTot.vNF) + "&vICMS=" + Dinheiro(nfe.Total.ICMSTot.vICMS) +
              "&digVal=" + ParaHexa(nfe.signature.DigestValue, minusculo) + "&cIdToken=";
    const std::string base = Base(nfe, 1.00);
    return base + (base.find('?') == std::string::npos ? "?" : "&") + params + id +
           "&cHashQRCode=" + Sha1Hexa(params + id + csc);
}

std::string TNFeQRCode::Versao2(const TNFe& nfe) const {
    const std::string& csc = CSCObrigatorio();
    const std::string chave = Chave(nfe);
    const std::string id = std::to_string(IdNumerico(FIdCSC));
    std::string params = chave + "|2|" + TpAmbToStr(nfe.Ide.tpAmb) + "|";
    if (Offline(chave))
        params += Dia(nfe.Ide.dEmi) + "|" + Dinheiro(nfe.Total.ICMSTot.vNF) + "|" +
                  ParaHexa(nfe.signature.DigestValue, HexMinusculo(nfe.Ide.cUF)) + "|";
    return ComP(Base(nfe, 2.00)) + params + id + "|" + Sha1Hexa(params + id + csc);
}

std::string TNFeQRCode::Versao3(const TNFe& nfe) const {
    const std::string chave = Chave(nfe);
    std::string params = chave + "|3|" + TpAmbToStr(nfe.Ide.tpAmb);
    if (Offline(chave)) {
        const std::string digitos = fiscstr::ApenasNumeros(nfe.Dest.CNPJCPF);
        std::string tpIdDest;
        if (!nfe.Dest.idEstrangeiro.empty()) tpIdDest = "3";
        if (digitos.size() == 11) tpIdDest = "2";
        if (digitos.size() == 14) tpIdDest = "1";
        params += "|" + Dia(nfe.Ide.dEmi) + "|" + Dinheiro(nfe.Total.ICMSTot.vNF) + "|" + tpIdDest + "|" +
                  Destinatario(nfe);
        if (!FAssinar) throw EFiscNFeException("Certificado não carregado para assinar o QR-Code");
        params += "|" + FAssinar(params);
    }
    return ComP(Base(nfe, 3.00)) + params;
}

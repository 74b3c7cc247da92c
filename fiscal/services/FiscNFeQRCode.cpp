/*
 * Builds the NFC-e QR-code text and the consultation address, either from a note or from loose
 * fields. GetURLQRCode first clamps the configured QR version against the layout with
 * AjustarVersaoQRCode, then hands off to Versao1, Versao2 or Versao3. Versions 1 and 2 read a
 * flattened TCampos and hash their parameters together with the CSC and its numeric id. Versao3
 * reads the note itself and, only in offline contingency, appends a signature from the injected
 * TAssinar callback. Base addresses are looked up by state, environment and QR version through the
 * shared TDFeServicos.
 */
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

// The key is the infNFe ID reduced to its digits, so any non-digit prefix in the ID is dropped.
std::string Chave(const TNFe& nfe) { return fiscstr::ApenasNumeros(nfe.infNFe.ID); }

// The emission-type digit of the key is 9: offline contingency.
bool Offline(const std::string& chave) { return chave.size() >= 35 && chave[34] == '9'; }

// Two decimal places, the form in which the QR parameters carry vNF and vICMS.
std::string Dinheiro(const Currency& valor) { return valor.ToString(2); }

// Day of month padded to two digits: the 5th gives "05" and the 23rd gives "23".
std::string Dia(TDateTime data) {
    const int dia = DecodeDateTime(data).day;
    return (dia < 10 ? "0" : "") + std::to_string(dia);
}

// Empty text or any non-digit gives 0. A value too large for int makes stoi throw, which is also
// caught as 0. So " 12 " gives 12 and "1a" gives 0.
int IdNumerico(const std::string& id) {
    const std::string t = fiscstr::Trim(id);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) return 0;
    try {
        return std::stoi(t);
    } catch (const std::exception&) {
        return 0;
    }
}

// A foreign id wins over the CNPJ/CPF when present; otherwise the CNPJ/CPF is used with its digits
// only.
std::string Destinatario(const TNFe& nfe) {
    return fiscstr::Trim(!nfe.Dest.idEstrangeiro.empty() ? nfe.Dest.idEstrangeiro
                                                         : fiscstr::ApenasNumeros(nfe.Dest.CNPJCPF));
}

// Appends "?p=" only when the base lacks it, so versions 2 and 3 can put their pipe-separated text
// straight after it.
std::string ComP(const std::string& base) { return base.find("?p=") == std::string::npos ? base + "?p=" : base; }

}  // namespace

TNFeQRCode::TNFeQRCode(TDFeServicos& servicos, TVersaoQrCode versaoQRCode, std::string CSC, std::string IdCSC,
                       TAssinar assinar)
    : FServicos(servicos), FVersaoQRCode(versaoQRCode), FCSC(std::move(CSC)), FIdCSC(std::move(IdCSC)),
      FAssinar(std::move(assinar)) {}

// Any layout other than 4.00 gives veqr000. For 4.00 the configured version is raised to at least
// veqr100, which relies on the enum's order.
TVersaoQrCode TNFeQRCode::AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode, TVersaoDF AVersaoXML) {
    if (AVersaoXML != ve400) return veqr000;
    return std::max(AVersaoQRCode, veqr100);
}

// veqr000 and veqr100 both fall to the default branch and give version 1 with base version 1.00.
std::string TNFeQRCode::GetURLQRCode(const TNFe& FNFe) const {
    bool ok = true;
    const TVersaoDF layout = DblToVersaoDF(ok, FNFe.infNFe.Versao);
    switch (AjustarVersaoQRCode(FVersaoQRCode, layout)) {
    case veqr200: return Versao2(CamposDaNota(FNFe), "2", 2.00);
    case veqr300: return Versao3(FNFe);
    default: return Versao1(CamposDaNota(FNFe), 1.00);
    }
}

std::string TNFeQRCode::GetURLQRCode(int CUF, TFiscTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                     const std::string& Destinatario, TDateTime DataHoraEmissao,
                                     Currency ValorTotalNF, Currency ValorTotalICMS, const std::string& DigestValue,
                                     double Versao) const {
    bool ok = true;
    // Unlike the note overload, the base-address version here comes from the adjusted QR version.
    // veqr300 is served by the version-2 form with digit "3", not by Versao3.
    const TVersaoQrCode qr = AjustarVersaoQRCode(FVersaoQRCode, DblToVersaoDF(ok, Versao));
    const TCampos campos{CUF,           TipoAmbiente, fiscstr::ApenasNumeros(AChaveNFe), fiscstr::Trim(Destinatario),
                         DataHoraEmissao, ValorTotalNF, ValorTotalICMS,                   DigestValue};
    const double versaoBase = VersaoQrCodeToDbl(qr);
    if (qr < veqr200) return Versao1(campos, versaoBase);
    return Versao2(campos, qr == veqr300 ? "3" : "2", versaoBase);
}

TNFeQRCode::TCampos TNFeQRCode::CamposDaNota(const TNFe& nfe) {
    return {nfe.Ide.cUF,         nfe.Ide.tpAmb,               Chave(nfe), Destinatario(nfe), nfe.Ide.dEmi,
            nfe.Total.ICMSTot.vNF, nfe.Total.ICMSTot.vICMS, nfe.signature.DigestValue};
}

std::string TNFeQRCode::GetURLConsultaNFCe(int CUF, TFiscTipoAmbiente TipoAmbiente, double Versao) const {
    bool ok = true;
    const TVersaoQrCode qr = AjustarVersaoQRCode(FVersaoQRCode, DblToVersaoDF(ok, Versao));
    return FServicos.LerURLDeParams("NFCe", CodigoUFParaUF(CUF), TipoAmbiente, "URL-ConsultaNFCe",
                                    VersaoQrCodeToDbl(qr));
}

std::string TNFeQRCode::Base(int cUF, TFiscTipoAmbiente tpAmb, double versaoQR) const {
    return FServicos.LerURLDeParams("NFCe", CodigoUFParaUF(cUF), tpAmb, "URL-QRCode", versaoQR);
}

// A hidden built-in substitute would only give a QR code the authority
// refuses: an empty CSC is reported instead.
const std::string& TNFeQRCode::CSCObrigatorio() const {
    if (FCSC.empty()) throw EFiscNFeException("CSC não informado");
    return FCSC;
}

std::string TNFeQRCode::Versao1(const TCampos& c, double versaoBase) const {
    const std::string& csc = CSCObrigatorio();
    std::string id = std::to_string(IdNumerico(FIdCSC));
    // Version 1 sends the CSC id padded to six digits: 12 becomes "000012", and 0 from an
    // unreadable id becomes "000000".
    id.insert(0, id.size() < 6 ? 6 - id.size() : 0, '0');
    const bool minusculo = HexMinusculo(c.cUF);
    std::string params = "chNFe=" + c.chave + "&nVersao=100&tpAmb=" + TpAmbToStr(c.tpAmb);
    if (!c.dest.empty()) params += "&cDest=" + c.dest;
    // Date and digest go hex-encoded, in lower case only for the states HexMinusculo lists.
    // cIdToken is left open so the id follows it and becomes part of the hashed text.
    params += "&dhEmi=" + ParaHexa(DataHoraComFusoUF(c.cUF, c.dEmi), minusculo) + "&vNF=" + Dinheiro(c.vNF) +
              "&vICMS=" + Dinheiro(c.vICMS) + "&digVal=" + ParaHexa(c.digest, minusculo) + "&cIdToken=";
    const std::string base = Base(c.cUF, c.tpAmb, versaoBase);
    // The base may already carry a query string, hence '?' or '&'. The hash covers params, the
    // padded id and the CSC in that order, and the CSC itself never appears in the text.
    return base + (base.find('?') == std::string::npos ? "?" : "&") + params + id +
           "&cHashQRCode=" + Sha1Hexa(params + id + csc);
}

std::string TNFeQRCode::Versao2(const TCampos& c, const std::string& digito, double versaoBase) const {
    const std::string& csc = CSCObrigatorio();
    // Version 2 uses the id without padding, unlike version 1.
    const std::string id = std::to_string(IdNumerico(FIdCSC));
    std::string params = c.chave + "|" + digito + "|" + TpAmbToStr(c.tpAmb) + "|";
    // Online notes carry only key, version digit and environment. Offline ones also carry the
    // emission day, total and digest before the id.
    if (Offline(c.chave))
        params += Dia(c.dEmi) + "|" + Dinheiro(c.vNF) + "|" + ParaHexa(c.digest, HexMinusculo(c.cUF)) + "|";
    // The result is base + "?p=" + params + id + "|" + the SHA-1 of params, id and CSC.
    return ComP(Base(c.cUF, c.tpAmb, versaoBase)) + params + id + "|" + Sha1Hexa(params + id + csc);
}

std::string TNFeQRCode::Versao3(const TNFe& nfe) const {
    const std::string chave = Chave(nfe);
    std::string params = chave + "|3|" + TpAmbToStr(nfe.Ide.tpAmb);
    // Only offline notes carry the extra fields and the signature, so online version 3 needs
    // neither CSC nor certificate.
    if (Offline(chave)) {
        const std::string digitos = fiscstr::ApenasNumeros(nfe.Dest.CNPJCPF);
        std::string tpIdDest;
        // Later checks override earlier ones. An 11- or 14-digit CNPJ/CPF decides the type even
        // when a foreign id is set, and the type stays empty when none applies.
        if (!nfe.Dest.idEstrangeiro.empty()) tpIdDest = "3";
        if (digitos.size() == 11) tpIdDest = "2";
        if (digitos.size() == 14) tpIdDest = "1";
        params += "|" + Dia(nfe.Ide.dEmi) + "|" + Dinheiro(nfe.Total.ICMSTot.vNF) + "|" + tpIdDest + "|" +
                  Destinatario(nfe);
        if (!FAssinar) throw EFiscNFeException("Certificado não carregado para assinar o QR-Code");
        // The signature covers everything built so far, including the destination, and is appended
        // as the last field.
        params += "|" + FAssinar(params);
    }
    // Version 3 always asks the table for base version 3.00.
    return ComP(Base(nfe.Ide.cUF, nfe.Ide.tpAmb, 3.00)) + params;
}

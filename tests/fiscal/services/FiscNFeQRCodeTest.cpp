// The NFC-e QR code against the published formula: the hash is computed by
// openssl over the parameters and the CSC, not by our own code.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/services/FiscDFeServicos.h"
#include "fiscal/services/FiscNFeQRCode.h"
#include "tests/support/SaidaComando.h"

namespace {

// CSC appended after the parameters when the expected hashes are rebuilt; QR passes it unless a
// test gives another.
const std::string kCSC = "0123456789ABCDEF0123456789ABCDEF";

std::string Sha1Openssl(const std::string& texto) {
    // printf '%s' hands openssl the text with no trailing newline. With -r the digest is printed
    // first, so its first 40 characters are the 20-byte SHA-1 in hex, upper-cased here to match
    // the hash the URL carries.
    std::string saida = SaidaComando("printf '%s' " + Aspas(texto) + " | openssl dgst -sha1 -r");
    saida = saida.substr(0, 40);
    for (char& c : saida) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return saida;
}

// tpEmis 1 gives an online note and 9 an offline one. dEmi, vNF and DigestValue are fixed so that
// the day "02", the value "12.50" and the digest's bytes in hex "61622b2f3d" can be written
// literally in the expected URLs.
std::unique_ptr<TNFe> Nota(int cUF, int tpEmis = 1, const std::string& dest = "") {
    auto nota = std::make_unique<TNFe>();
    TNFe& n = *nota;
    n.infNFe.Versao = 4.00;
    n.Ide.cUF = cUF;
    n.Ide.tpAmb = taHomologacao;
    n.Ide.dEmi = EncodeDateTime(2024, 5, 2, 10, 30, 0);
    n.infNFe.ID = "NFe" + GerarChaveAcesso(cUF, n.Ide.dEmi, "11222333000181", 1, 123, tpEmis, 12345678, 65);
    n.Dest.CNPJCPF = dest;
    n.Total.ICMSTot.vNF = Currency::FromString("12.5");
    n.Total.ICMSTot.vICMS = Currency::FromString("2.25");
    n.signature.DigestValue = "ab+/=";
    return nota;
}

class QRCode : public ::testing::Test {
protected:
    // fuso_ keeps the global time-zone setting so TearDown can restore it. Detection by UF gives
    // the SP and RJ notes the -03:00 offset. The RJ section's Usar line sends the lookups it lacks
    // to NFCe_SVRS_H.
    void SetUp() override {
        fuso_.Assign(ObterTimeZoneConf());
        ObterTimeZoneConf().ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
        tabela_.Params = {"[NFCe_SP_H]", "URL-QRCode_2.00=https://q.sp/qrcode", "URL-QRCode_1.00=https://q.sp/v1",
                          "URL-QRCode_3.00=https://q.sp/v3?p=", "URL-ConsultaNFCe=www.sp/consulta",
                          "[NFCe_RJ_H]", "URL-QRCode=https://q.rj/qr?x=1", "Usar=NFCe_SVRS_H",
                          "[NFCe_SVRS_H]", "URL-ConsultaNFCe=https://svrs/consulta"};
    }
    void TearDown() override { ObterTimeZoneConf().Assign(fuso_); }

    // The token id "000001" appears whole as cIdToken in version 1 and as "1" in versions 2 and 3.
    TNFeQRCode QR(TVersaoQrCode v, const std::string& csc = kCSC, TNFeQRCode::TAssinar assinar = nullptr) {
        return TNFeQRCode(tabela_, v, csc, "000001", std::move(assinar));
    }

    TDFeServicos tabela_{nullptr};
    TTimeZoneConf fuso_;
};

// Drops the three-character "NFe" prefix, leaving the access key.
std::string Chave(const TNFe& n) { return n.infNFe.ID.substr(3); }

}  // namespace

TEST_F(QRCode, Version2OnlineAndOffline) {
    const auto onlineNota = Nota(35);
    const TNFe& online = *onlineNota;
    // Key, QR version 2, tpAmb 2; the token id and the hash follow, and the hash covers the
    // parameters, the token id and the CSC.
    std::string params = Chave(online) + "|2|2|";
    EXPECT_EQ(QR(veqr200).GetURLQRCode(online),
              "https://q.sp/qrcode?p=" + params + "1|" + Sha1Openssl(params + "1" + kCSC));

    // Offline: day, value and the digest in hex (lower case in SP) before the id.
    const auto offlineNota = Nota(35, 9);
    const TNFe& offline = *offlineNota;
    params = Chave(offline) + "|2|2|02|12.50|61622b2f3d|";
    EXPECT_EQ(QR(veqr200).GetURLQRCode(offline),
              "https://q.sp/qrcode?p=" + params + "1|" + Sha1Openssl(params + "1" + kCSC));
}

TEST_F(QRCode, Version1) {
    // SP: date and digest in lower-case hex; no recipient, no cDest.
    const auto spNota = Nota(35);
    const TNFe& sp = *spNota;
    const std::string dh = "323032342d30352d30325431303a33303a30302d30333a3030";  // 2024-05-02T10:30:00-03:00
    std::string params = "chNFe=" + Chave(sp) + "&nVersao=100&tpAmb=2&dhEmi=" + dh +
                         "&vNF=12.50&vICMS=2.25&digVal=61622b2f3d&cIdToken=";
    EXPECT_EQ(QR(veqr100).GetURLQRCode(sp),
              "https://q.sp/v1?" + params + "000001&cHashQRCode=" + Sha1Openssl(params + "000001" + kCSC));

    // RJ: upper-case hex, a recipient, and a base that already has "?".
    const auto rjNota = Nota(33, 1, "123.456.789-09");
    const TNFe& rj = *rjNota;
    std::string up = dh;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // cDest carries only the recipient's digits. The base already holds "?x=1", so the parameters
    // are joined with "&".
    params = "chNFe=" + Chave(rj) + "&nVersao=100&tpAmb=2&cDest=12345678909&dhEmi=" + up +
             "&vNF=12.50&vICMS=2.25&digVal=61622B2F3D&cIdToken=";
    EXPECT_EQ(QR(veqr100).GetURLQRCode(rj),
              "https://q.rj/qr?x=1&" + params + "000001&cHashQRCode=" + Sha1Openssl(params + "000001" + kCSC));

    // An older layout always builds version 1.
    auto nota = Nota(35);
    TNFe& antiga = *nota;
    // A layout below 4.00 turns the requested version 2 into version 1.
    antiga.infNFe.Versao = 3.10;
    EXPECT_NE(QR(veqr200).GetURLQRCode(antiga).find("&nVersao=100"), std::string::npos);
}

TEST_F(QRCode, Version3) {
    const auto onlineNota = Nota(35);
    const TNFe& online = *onlineNota;
    // Online version 3 ends at tpAmb, with no token id and no hash.
    EXPECT_EQ(QR(veqr300).GetURLQRCode(online), "https://q.sp/v3?p=" + Chave(online) + "|3|2");  // no hash
    std::string assinado;
    const auto offlineNota = Nota(35, 9, "11222333000181");
    const TNFe& offline = *offlineNota;
    // The CSC is empty, because version 3 offline is signed by the callback, not hashed. The
    // callback receives the text to sign, and its result is appended as the last field.
    const std::string url = QR(veqr300, "", [&](const std::string& t) {
                                assinado = t;
                                return std::string("QVNTSU5BVFVSQQ==");
                            }).GetURLQRCode(offline);
    // In place of version 2's digest, the signed text ends with a "1" and the recipient's CNPJ.
    EXPECT_EQ(assinado, Chave(offline) + "|3|2|02|12.50|1|11222333000181");
    EXPECT_EQ(url, "https://q.sp/v3?p=" + assinado + "|QVNTSU5BVFVSQQ==");
}

TEST_F(QRCode, EmptyCSCIsRefused) {
    // Only versions 1 and 2 need the CSC, so version 3 is left out of the loop.
    for (TVersaoQrCode v : {veqr100, veqr200}) {
        try {
            QR(v, "").GetURLQRCode(*Nota(35));
            // Reached only if no exception was thrown.
            FAIL();
        } catch (const EFiscNFeException& e) {
            EXPECT_STREQ(e.what(), "CSC não informado");
        }
    }
}

TEST_F(QRCode, ConsultationAddress) {
    EXPECT_EQ(QR(veqr200).GetURLConsultaNFCe(35, taHomologacao, 4.00), "www.sp/consulta");
    EXPECT_EQ(QR(veqr200).GetURLConsultaNFCe(33, taHomologacao, 4.00), "https://svrs/consulta");  // redirected
    // veqr000 on layout 4.00 becomes veqr100, and veqr300 on layout 3.10 becomes veqr000.
    EXPECT_EQ(TNFeQRCode::AjustarVersaoQRCode(veqr000, ve400), veqr100);
    EXPECT_EQ(TNFeQRCode::AjustarVersaoQRCode(veqr300, ve310), veqr000);
}

TEST_F(QRCode, LooseFieldsFollowTheAdjustedVersion) {
    // Puts an unversioned URL-QRCode right after the SP header, for the veqr000 case.
    tabela_.Params.insert(tabela_.Params.begin() + 1, "URL-QRCode=https://q.sp/antigo");
    const auto offlineNota = Nota(35, 9, "123.456.789-09");
    const TNFe& n = *offlineNota;
    const auto solto = [&](TVersaoQrCode v, double layout) {
        // The recipient is passed padded with spaces, yet the results must equal those built from
        // the note with the formatted CPF.
        return QR(v).GetURLQRCode(n.Ide.cUF, n.Ide.tpAmb, n.infNFe.ID, " 12345678909 ", n.Ide.dEmi,
                                  n.Total.ICMSTot.vNF, n.Total.ICMSTot.vICMS, n.signature.DigestValue, layout);
    };
    // Versions 1 and 2 give exactly the note's text.
    EXPECT_EQ(solto(veqr100, 4.00), QR(veqr100).GetURLQRCode(n));
    EXPECT_EQ(solto(veqr200, 4.00), QR(veqr200).GetURLQRCode(n));
    // Version 3 asked: the version-2 form with "3" and its base, hashed with the CSC, never signed.
    const std::string params = Chave(n) + "|3|2|02|12.50|61622b2f3d|";
    EXPECT_EQ(solto(veqr300, 4.00), "https://q.sp/v3?p=" + params + "1|" + Sha1Openssl(params + "1" + kCSC));
    // An older layout: version 1 with the unversioned base (veqr000).
    EXPECT_TRUE(solto(veqr200, 3.10).starts_with("https://q.sp/antigo?chNFe=" + Chave(n) + "&nVersao=100&"));
}

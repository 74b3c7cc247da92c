#pragma once
// The NFC-e QR-code text and the consultation address printed on the
// consumer receipt, in the three versions of the authorities' format: a SHA-1
// hash over the parameters and the taxpayer's security code (CSC) in versions
// 1 and 2, the certificate's signature in the offline contingency of version 3.
// Base addresses come from the service-address table.
#include <functional>
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/model/FiscNFe.Classes.h"

class TDFeServicos;

class TNFeQRCode {
public:
    // Signs text with the loaded certificate (RSA over SHA-1) and gives the
    // Base64 signature; needed only by version 3 offline.
    using TAssinar = std::function<std::string(const std::string& texto)>;

    TNFeQRCode(TDFeServicos& servicos, TVersaoQrCode versaoQRCode, std::string CSC, std::string IdCSC,
               TAssinar assinar = nullptr);

    // Layout 4.00: the configured version, at least veqr100; older layouts veqr000.
    static TVersaoQrCode AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode, TVersaoDF AVersaoXML);

    // The QR text of the note. Versions 1 and 2 raise EFiscNFeException
    // "CSC não informado" when the CSC is empty.
    std::string GetURLQRCode(const TNFe& FNFe) const;
    // The same from loose fields, versions 1 and 2 only: below veqr200 the
    // version-1 text; otherwise the version-2 form whose version field is the
    // adjusted version's digit ("2" or "3"). Versao is the layout version.
    std::string GetURLQRCode(int CUF, TFiscTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                             const std::string& Destinatario, TDateTime DataHoraEmissao, Currency ValorTotalNF,
                             Currency ValorTotalICMS, const std::string& DigestValue, double Versao) const;
    std::string GetURLConsultaNFCe(int CUF, TFiscTipoAmbiente TipoAmbiente, double Versao) const;

private:
    // What versions 1 and 2 read of a note.
    struct TCampos {
        int cUF = 0;
        TFiscTipoAmbiente tpAmb = taHomologacao;
        std::string chave;  // 44 digits
        std::string dest;   // trimmed
        TDateTime dEmi;
        Currency vNF, vICMS;
        std::string digest;
    };
    static TCampos CamposDaNota(const TNFe& nfe);
    std::string Base(int cUF, TFiscTipoAmbiente tpAmb, double versaoQR) const;
    std::string Versao1(const TCampos& c, double versaoBase) const;
    std::string Versao2(const TCampos& c, const std::string& digito, double versaoBase) const;
    std::string Versao3(const TNFe& nfe) const;
    const std::string& CSCObrigatorio() const;

    TDFeServicos& FServicos;
    TVersaoQrCode FVersaoQRCode;
    std::string FCSC;
    std::string FIdCSC;
    TAssinar FAssinar;
};

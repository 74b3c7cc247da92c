#pragma once
// General settings of the NF-e component: model, layout version, the
// taxpayer's security code (CSC) and QR-code version, and the writer options.
#include "fiscal/nfe/FiscNFe.XmlWriterOptions.h"
#include "fiscal/services/FiscDFeGeralConf.h"

class TGeralConfNFe : public TGeralConf {
public:
    using TGeralConf::TGeralConf;

    TModeloDF ModeloDF = moNFe;
    // 55 or 65.
    int ModeloDFCodigo() const { return ModeloDF == moNFCe ? 65 : 55; }
    TVersaoDF VersaoDF = ve400;
    bool AtualizarXMLCancelado = false;
    const std::string& IdCSC() const { return FIdCSC; }
    // Six digits with leading zeros; a text that is no number gives "000000".
    void SetIdCSC(const std::string& valor);
    const std::string& CSC() const { return FCSC; }
    // Stored trimmed.
    void SetCSC(const std::string& valor);
    TVersaoQrCode VersaoQRCode = veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = fgtNunca;

    void Assign(const TGeralConf& origem) override;
    // The CSC is a secret: it is neither written nor read.
    void GravarIni(TIniFile& ini) const override;
    void LerIni(const TIniFile& ini) override;

private:
    std::string FIdCSC;
    std::string FCSC;
};

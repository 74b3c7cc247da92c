#pragma once
// File settings of the NF-e component: the folders of notes, disablements
// and events, and the folder operations built on the path builder.
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/services/FiscDFeArquivosConf.h"

class TArquivosConfNFe : public TArquivosConf {
public:
    using TArquivosConf::TArquivosConf;

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    std::string PathNFe;
    std::string PathInu;
    std::string PathEvento;
    std::string PathArquivoMunicipios;

    // Folder of note files; Modelo is the model code (55, 65, or 0 for the component's).
    std::string GetPathNFe(TDateTime Data = TDateTime(), const std::string& CNPJ = "", const std::string& IE = "",
                           int Modelo = 0);
    std::string GetPathInu(const std::string& CNPJ = "", const std::string& IE = "", const std::string& AModelo = "");
    // With AdicionarLiteral one more level: the event type's name ("Cancelamento").
    std::string GetPathEvento(TFiscTipoEvento tipoEvento, const std::string& CNPJ = "", const std::string& IE = "",
                              TDateTime Data = TDateTime());

    void Assign(const TArquivosConf& origem) override;
    void GravarIni(TIniFile& ini) const override;
    void LerIni(const TIniFile& ini) override;
};

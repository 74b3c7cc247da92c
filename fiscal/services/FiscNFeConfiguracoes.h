#pragma once
// The NF-e component's settings: the general and file groups of the NF-e,
// the INI section "NFe" and the service table's resource "FiscNFeServicos".
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "fiscal/services/FiscNFeArquivosConf.h"
#include "fiscal/services/FiscNFeGeralConf.h"

class TConfiguracoesNFe : public TConfiguracoes {
public:
    explicit TConfiguracoesNFe(TFiscDFe* AOwner = nullptr);
    static std::unique_ptr<TConfiguracoesNFe> CreateNomearSessao(TFiscDFe* AOwner, const std::string& ANomeSessao);

    TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    const TGeralConfNFe& Geral() const { return static_cast<const TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
};

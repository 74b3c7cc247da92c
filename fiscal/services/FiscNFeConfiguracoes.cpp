/*
 * Builds the NF-e settings by handing the base constructor factory functions that create the NF-e
 * general and file groups, which is what the header's static_casts of Geral() and Arquivos() rely
 * on. The INI section defaults to "NFe", and CreateNomearSessao replaces it.
 */
#include "fiscal/services/FiscNFeConfiguracoes.h"

namespace {

std::unique_ptr<TGeralConf> CriarGeral(TConfiguracoes& c) { return std::make_unique<TGeralConfNFe>(c); }
std::unique_ptr<TArquivosConf> CriarArquivos(TConfiguracoes& c) { return std::make_unique<TArquivosConfNFe>(c); }

}  // namespace

TConfiguracoesNFe::TConfiguracoesNFe(TFiscDFe* AOwner) : TConfiguracoes(AOwner, CriarGeral, CriarArquivos) {
    SessaoIni = "NFe";
    WebServices().ResourceName = "FiscNFeServicos";
}

std::unique_ptr<TConfiguracoesNFe> TConfiguracoesNFe::CreateNomearSessao(TFiscDFe* AOwner,
                                                                         const std::string& ANomeSessao) {
    auto configuracoes = std::make_unique<TConfiguracoesNFe>(AOwner);
    configuracoes->SessaoIni = ANomeSessao;
    return configuracoes;
}

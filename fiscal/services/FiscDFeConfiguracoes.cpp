/*
 * Builds the five setting groups of a fiscal component and passes whole-configuration operations
 * to each group in a fixed order: general, web services, certificates, files, responsible
 * technician. The general and files groups come from factory functions, so a model container can
 * supply its own kinds through the protected constructor. The groups keep a reference to this
 * container and read SessaoIni at the moment they are called, so changing it affects the next read
 * or write.
 */
#include "fiscal/services/FiscDFeConfiguracoes.h"

#include <filesystem>

#include "fiscal/base/FiscExceptions.h"

namespace {

// Default factories for the public constructor; the protected one accepts other factories.
std::unique_ptr<TGeralConf> CriarGeral(TConfiguracoes& c) { return std::make_unique<TGeralConf>(c); }
std::unique_ptr<TArquivosConf> CriarArquivos(TConfiguracoes& c) { return std::make_unique<TArquivosConf>(c); }

}  // namespace

TConfiguracoes::TConfiguracoes(TFiscDFe* AOwner) : TConfiguracoes(AOwner, CriarGeral, CriarArquivos) {}

// Members are built in declaration order, and each group receives the container while it is still
// under construction.
TConfiguracoes::TConfiguracoes(TFiscDFe* AOwner, std::unique_ptr<TGeralConf> (*criarGeral)(TConfiguracoes&),
                               std::unique_ptr<TArquivosConf> (*criarArquivos)(TConfiguracoes&))
    : FOwner(AOwner), FGeral(criarGeral(*this)), FWebServices(std::make_unique<TWebServicesConf>(*this)),
      FCertificados(std::make_unique<TCertificadosConf>(*this)), FArquivos(criarArquivos(*this)) {}

// The section is set only after every group exists, which works because the groups look up
// SessaoIni each time they read or write.
std::unique_ptr<TConfiguracoes> TConfiguracoes::CreateNomearSessao(TFiscDFe* AOwner, const std::string& ANomeSessao) {
    auto configuracoes = std::make_unique<TConfiguracoes>(AOwner);
    configuracoes->SessaoIni = ANomeSessao;
    return configuracoes;
}

TConfiguracoes::~TConfiguracoes() = default;

// With the error_code overload a filesystem failure counts as not found instead of throwing; an
// empty name fails before the filesystem is touched.
void TConfiguracoes::LerParams(const std::string& NomeArquivo) {
    std::error_code erro;
    if (NomeArquivo.empty() || !std::filesystem::is_regular_file(NomeArquivo, erro))
        throw EFiscDFeException("Arquivo de Parâmetro não encontrado: " + NomeArquivo);
    LerIni(TIniFile(NomeArquivo));
}

// SessaoIni is not copied; each group keeps its own container's section.
void TConfiguracoes::Assign(TConfiguracoes& origem) {
    FGeral->Assign(origem.Geral());
    FWebServices->Assign(origem.WebServices());
    FCertificados->Assign(origem.Certificados());
    FArquivos->Assign(origem.Arquivos());
    FRespTec.Assign(origem.RespTec());
}

void TConfiguracoes::GravarIni(TIniFile& ini) const {
    FGeral->GravarIni(ini);
    FWebServices->GravarIni(ini);
    FCertificados->GravarIni(ini);
    FArquivos->GravarIni(ini);
    // The technician group holds no container reference, so it is given the section explicitly.
    FRespTec.GravarIni(ini, SessaoIni);
}

void TConfiguracoes::LerIni(const TIniFile& ini) {
    FGeral->LerIni(ini);
    FWebServices->LerIni(ini);
    FCertificados->LerIni(ini);
    FArquivos->LerIni(ini);
    FRespTec.LerIni(ini, SessaoIni);
}

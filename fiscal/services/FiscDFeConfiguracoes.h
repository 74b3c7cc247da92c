#pragma once
// Every setting of a fiscal component, in five groups: general behaviour,
// web services, certificate, files and folders, responsible technician. The
// groups reach the component (and through it the SSL facade) as the owner of
// this container; without an owner they only store.
#include <memory>
#include <string>

#include "fiscal/services/FiscDFeArquivosConf.h"
#include "fiscal/services/FiscDFeCertificadosConf.h"
#include "fiscal/services/FiscDFeGeralConf.h"
#include "fiscal/services/FiscDFeRespTecConf.h"
#include "fiscal/services/FiscDFeWebServicesConf.h"
#include "platform/IniFile.h"

class TFiscDFe;

// An enumeration stored by ordinal; a value outside 0..ultimo keeps the current one.
template <class E>
E LerOrdinal(const TIniFile& ini, const std::string& secao, const std::string& chave, E atual, E ultimo) {
    const int v = ini.ReadInteger(secao, chave, static_cast<int>(atual));
    return v >= 0 && v <= static_cast<int>(ultimo) ? static_cast<E>(v) : atual;
}

class TConfiguracoes {
public:
    explicit TConfiguracoes(TFiscDFe* AOwner = nullptr);
    // Constructed as usual, then SessaoIni set to the given section.
    static std::unique_ptr<TConfiguracoes> CreateNomearSessao(TFiscDFe* AOwner, const std::string& ANomeSessao);
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    TFiscDFe* Owner() const { return FOwner; }

    TGeralConf& Geral() { return *FGeral; }
    const TGeralConf& Geral() const { return *FGeral; }
    TWebServicesConf& WebServices() { return *FWebServices; }
    TCertificadosConf& Certificados() { return *FCertificados; }
    TArquivosConf& Arquivos() { return *FArquivos; }
    TRespTecConf& RespTec() { return FRespTec; }

    // Section of the model's own keys; empty writes and reads only the shared ones.
    std::string SessaoIni;

    // Copies through the setters, so the SSL facade follows.
    void Assign(TConfiguracoes& origem);
    // Secrets (certificate and proxy passwords, CSC, CSRT) are never written.
    void GravarIni(TIniFile& ini) const;
    void LerIni(const TIniFile& ini);
    // LerIni from the named INI file; a missing file raises EFiscDFeException
    // "Arquivo de Parâmetro não encontrado: " + the name.
    void LerParams(const std::string& NomeArquivo);

protected:
    // For the model containers, which hold groups of their own kind.
    TConfiguracoes(TFiscDFe* AOwner, std::unique_ptr<TGeralConf> (*criarGeral)(TConfiguracoes&),
                   std::unique_ptr<TArquivosConf> (*criarArquivos)(TConfiguracoes&));

private:
    TFiscDFe* FOwner;
    std::unique_ptr<TGeralConf> FGeral;
    std::unique_ptr<TWebServicesConf> FWebServices;
    std::unique_ptr<TCertificadosConf> FCertificados;
    std::unique_ptr<TArquivosConf> FArquivos;
    TRespTecConf FRespTec;
};

#pragma once
// General settings of the fiscal component: the certificate, transport and
// signing back-ends (pushed into the SSL facade as they change), the emission
// form and the options the XML writers copy before each document.
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/ssl/SSLTipos.h"
#include "fiscal/xml/FiscFormatoCampo.h"

class TConfiguracoes;
class TIniFile;

class TGeralConf {
public:
    explicit TGeralConf(TConfiguracoes& configuracoes) : FConfiguracoes(configuracoes) {}
    virtual ~TGeralConf() = default;
    TGeralConf(const TGeralConf&) = delete;
    TGeralConf& operator=(const TGeralConf&) = delete;

    TSSLLib SSLLib() const { return FSSLLib; }
    // Sets the bundle's three back-ends (libCustom keeps them as they are).
    void SetSSLLib(TSSLLib valor);
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    TFiscTipoEmissao FormaEmissao = teNormal;
    int FormaEmissaoCodigo() const;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    // The stored text when it holds one of the placeholders, else the default.
    std::string FormatoAlerta() const;
    void SetFormatoAlerta(const std::string& valor) { FFormatoAlerta = valor; }
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    virtual void Assign(const TGeralConf& origem);
    virtual void GravarIni(TIniFile& ini) const;
    virtual void LerIni(const TIniFile& ini);

protected:
    TConfiguracoes& FConfiguracoes;

private:
    void RecalcularSSLLib();

    TSSLLib FSSLLib = libNone;
    TSSLCryptLib FSSLCryptLib = cryNone;
    TSSLHttpLib FSSLHttpLib = httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = xsNone;
    bool FAplicandoSSLLib = false;
    std::string FFormatoAlerta = CFormatoAlertaPadrao;
};

#pragma once
// Web-service settings: the issuing state, the environment, retries, the
// proxy and the time-out with its send thread (pushed into the SSL facade as
// they change), the saving of exchanged texts and the time zone of the documents.
#include <string>
#include <vector>

#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/ssl/SSLTipos.h"

class TConfiguracoes;
class TIniFile;

class TWebServicesConf {
public:
    explicit TWebServicesConf(TConfiguracoes& configuracoes) : FConfiguracoes(configuracoes) {}
    TWebServicesConf(const TWebServicesConf&) = delete;
    TWebServicesConf& operator=(const TWebServicesConf&) = delete;

    const std::string& UF() const { return FUF; }
    int UFCodigo() const { return FUFCodigo; }
    // One of the 27 abbreviations, exactly as written (upper case); anything
    // else is ignored and UF and UFCodigo keep their values.
    void SetUF(const std::string& valor);

    TFiscTipoAmbiente Ambiente = taHomologacao;
    int AmbienteCodigo() const { return Ambiente == taProducao ? 1 : 2; }
    bool Visualizar = false;

    const std::string& ProxyHost() const { return FProxyHost; }
    void SetProxyHost(const std::string& valor);
    const std::string& ProxyPort() const { return FProxyPort; }
    void SetProxyPort(const std::string& valor);
    const std::string& ProxyUser() const { return FProxyUser; }
    void SetProxyUser(const std::string& valor);
    const std::string& ProxyPass() const { return FProxyPass; }
    void SetProxyPass(const std::string& valor);

    unsigned AguardarConsultaRet = 0;  // ms
    int Tentativas() const { return FTentativas; }
    // 0 or less stores 5.
    void SetTentativas(int valor) { FTentativas = valor > 0 ? valor : 5; }
    unsigned IntervaloTentativas() const { return FIntervaloTentativas; }
    // At least 1000 ms.
    void SetIntervaloTentativas(unsigned valor) { FIntervaloTentativas = valor < 1000 ? 1000 : valor; }
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;

    int TimeOut() const { return FTimeOut; }  // ms
    void SetTimeOut(int valor);
    // Sends on a worker thread of the SSL facade, which stops waiting at the time-out.
    bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void SetTimeOutPorThread(bool valor);
    std::string QuebradeLinha = "|";
    TTimeZoneConf TimeZoneConf;
    TSSLType SSLType() const { return FSSLType; }
    void SetSSLType(TSSLType valor);
    std::string ResourceName = "FiscServicos";
    // The service-address table as lines of text; empty until LerParams (or
    // the component's first look-up) fills it.
    std::vector<std::string> Params;
    // Params from the file Arquivos.IniServicos, or from the built-in table
    // ResourceName when that file is missing or empty.
    void LerParams();

    void Assign(const TWebServicesConf& origem);
    // The proxy password is a secret: it is neither written nor read.
    void GravarIni(TIniFile& ini) const;
    void LerIni(const TIniFile& ini);

private:
    class TDFeSSL* SSL() const;

    TConfiguracoes& FConfiguracoes;
    std::string FUF = "SP";
    int FUFCodigo = 35;
    std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
    bool FTimeOutPorThread = false;
    int FTentativas = 5;
    unsigned FIntervaloTentativas = 1000;
    int FTimeOut = 5000;
    TSSLType FSSLType = LT_TLSv1_2;
};

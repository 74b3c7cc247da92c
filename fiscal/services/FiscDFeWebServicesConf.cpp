/*
 * Keeps the web-service settings and passes each change of proxy, time-out or SSL type on to the
 * SSL facade of the owning component, when there is one. Most setters return early on an unchanged
 * value, so neither the field nor the facade is touched. Assign copies another instance through
 * the same setters, so the facade follows and the setters' limits apply again. GravarIni and
 * LerIni store and load the settings in an INI file; the keys tied to the environment are handled
 * only when the configuration names a section (SessaoIni).
 */
#include "fiscal/services/FiscDFeWebServicesConf.h"

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/services/FiscDFe.h"
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "fiscal/services/FiscDFeServicos.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/IniFile.h"

// The facade is reached through the configuration's owner; without an owner the setters only store
// the value.
TDFeSSL* TWebServicesConf::SSL() const {
    TFiscDFe* dono = FConfiguracoes.Owner();
    return dono ? &dono->SSL() : nullptr;
}

// A code of 0 means the text was not recognised; returning before either assignment keeps FUF and
// FUFCodigo a matching pair.
void TWebServicesConf::SetUF(const std::string& valor) {
    const int codigo = UFParaCodigoUF(valor);
    if (codigo == 0) return;
    FUF = valor;
    FUFCodigo = codigo;
}

// Replaces Params whole, so any table read earlier is discarded.
void TWebServicesConf::LerParams() {
    Params = LerTabelaServicos(FConfiguracoes.Arquivos().IniServicos(), ResourceName);
}

void TWebServicesConf::SetProxyHost(const std::string& valor) {
    // Equal values return early, so an unchanged host is not pushed again to the facade.
    if (valor == FProxyHost) return;
    FProxyHost = valor;
    if (TDFeSSL* ssl = SSL()) ssl->ProxyHost = valor;
}

void TWebServicesConf::SetProxyPort(const std::string& valor) {
    if (valor == FProxyPort) return;
    FProxyPort = valor;
    if (TDFeSSL* ssl = SSL()) ssl->ProxyPort = valor;
}

void TWebServicesConf::SetProxyUser(const std::string& valor) {
    if (valor == FProxyUser) return;
    FProxyUser = valor;
    if (TDFeSSL* ssl = SSL()) ssl->ProxyUser = valor;
}

void TWebServicesConf::SetProxyPass(const std::string& valor) {
    if (valor == FProxyPass) return;
    FProxyPass = valor;
    if (TDFeSSL* ssl = SSL()) ssl->ProxyPass = valor;
}

void TWebServicesConf::SetTimeOut(int valor) {
    if (valor == FTimeOut) return;
    FTimeOut = valor;
    if (TDFeSSL* ssl = SSL()) ssl->TimeOut = valor;
}

// Unlike the other setters, this one has no equality check: the value reaches the facade on every
// call, even when it is unchanged.
void TWebServicesConf::SetTimeOutPorThread(bool valor) {
    FTimeOutPorThread = valor;
    if (TDFeSSL* ssl = SSL()) ssl->TimeOutPorThread = valor;
}

void TWebServicesConf::SetSSLType(TSSLType valor) {
    if (valor == FSSLType) return;
    FSSLType = valor;
    if (TDFeSSL* ssl = SSL()) ssl->SSLType = valor;
}

// The fields with setters go through them, so this instance's facade is updated and the limits
// apply again: a source interval below 1000 comes back as 1000, and an unknown UF leaves this one
// unchanged. The proxy password is copied here, though GravarIni never writes it.
void TWebServicesConf::Assign(const TWebServicesConf& origem) {
    SetUF(origem.FUF);
    Ambiente = origem.Ambiente;
    Visualizar = origem.Visualizar;
    SetProxyHost(origem.FProxyHost);
    SetProxyPort(origem.FProxyPort);
    SetProxyUser(origem.FProxyUser);
    SetProxyPass(origem.FProxyPass);
    AguardarConsultaRet = origem.AguardarConsultaRet;
    SetTentativas(origem.FTentativas);
    SetIntervaloTentativas(origem.FIntervaloTentativas);
    AjustaAguardaConsultaRet = origem.AjustaAguardaConsultaRet;
    Salvar = origem.Salvar;
    SetTimeOut(origem.FTimeOut);
    SetTimeOutPorThread(origem.FTimeOutPorThread);
    QuebradeLinha = origem.QuebradeLinha;
    TimeZoneConf.Assign(origem.TimeZoneConf);
    SetSSLType(origem.FSSLType);
    Params = origem.Params;
}

// UF, time zone and proxy go to the fixed sections DFe and Proxy whatever SessaoIni holds.
void TWebServicesConf::GravarIni(TIniFile& ini) const {
    ini.WriteString("DFe", "UF", FUF);
    ini.WriteInteger("DFe", "TimeZone.Modo", static_cast<int>(TimeZoneConf.ModoDeteccao()));
    ini.WriteString("DFe", "TimeZone.Str", TimeZoneConf.TimeZoneStr());
    ini.WriteString("Proxy", "Servidor", FProxyHost);
    ini.WriteString("Proxy", "Porta", FProxyPort);
    ini.WriteString("Proxy", "Usuario", FProxyUser);
    const std::string& s = FConfiguracoes.SessaoIni;
    // With no section name, writing stops here and none of the settings below is saved.
    if (s.empty()) return;
    ini.WriteInteger(s, "Ambiente", Ambiente);
    ini.WriteInteger(s, "SalvarWS", Salvar);
    ini.WriteInteger(s, "Timeout", FTimeOut);
    ini.WriteInteger(s, "TimeoutPorThread", FTimeOutPorThread);
    ini.WriteInteger(s, "Visualizar", Visualizar);
    ini.WriteInteger(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
    ini.WriteInteger(s, "AguardarConsultaRet", static_cast<int>(AguardarConsultaRet));
    // The unsigned values are cast to int for WriteInteger.
    ini.WriteInteger(s, "IntervaloTentativas", static_cast<int>(FIntervaloTentativas));
    ini.WriteInteger(s, "Tentativas", FTentativas);
    ini.WriteInteger(s, "SSLType", FSSLType);
    ini.WriteString(s, "QuebradeLinha", QuebradeLinha);
}

// Each read passes the current value as its default, so a missing key keeps the setting, and the
// value goes through its setter to reach the facade.
void TWebServicesConf::LerIni(const TIniFile& ini) {
    SetUF(ini.ReadString("DFe", "UF", FUF));
    TimeZoneConf.ModoDeteccao(LerOrdinal(ini, "DFe", "TimeZone.Modo", TimeZoneConf.ModoDeteccao(),
                                         TTimeZoneModoDeteccao::tzManual));
    TimeZoneConf.TimeZoneStr(ini.ReadString("DFe", "TimeZone.Str", TimeZoneConf.TimeZoneStr()));
    SetProxyHost(ini.ReadString("Proxy", "Servidor", FProxyHost));
    SetProxyPort(ini.ReadString("Proxy", "Porta", FProxyPort));
    SetProxyUser(ini.ReadString("Proxy", "Usuario", FProxyUser));
    const std::string& s = FConfiguracoes.SessaoIni;
    // With no section name, only the DFe and Proxy keys are read.
    if (s.empty()) return;
    Ambiente = LerOrdinal(ini, s, "Ambiente", Ambiente, taHomologacao);
    Salvar = ini.ReadBool(s, "SalvarWS", Salvar);
    SetTimeOut(ini.ReadInteger(s, "Timeout", FTimeOut));
    SetTimeOutPorThread(ini.ReadBool(s, "TimeoutPorThread", FTimeOutPorThread));
    Visualizar = ini.ReadBool(s, "Visualizar", Visualizar);
    AjustaAguardaConsultaRet = ini.ReadBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
    const int aguardar = ini.ReadInteger(s, "AguardarConsultaRet", static_cast<int>(AguardarConsultaRet));
    // Negative or zero values become 0 before the cast, so a stored -1 cannot wrap into a huge
    // unsigned wait.
    AguardarConsultaRet = aguardar > 0 ? static_cast<unsigned>(aguardar) : 0;
    const int intervalo = ini.ReadInteger(s, "IntervaloTentativas", static_cast<int>(FIntervaloTentativas));
    // The same guard; the setter then raises anything under 1000, so a stored 0 or 250 becomes
    // 1000.
    SetIntervaloTentativas(intervalo > 0 ? static_cast<unsigned>(intervalo) : 0);
    // A stored 0 or negative count becomes 5 in SetTentativas.
    SetTentativas(ini.ReadInteger(s, "Tentativas", FTentativas));
    SetSSLType(LerOrdinal(ini, s, "SSLType", FSSLType, LT_SSHv2));
    QuebradeLinha = ini.ReadString(s, "QuebradeLinha", QuebradeLinha);
}

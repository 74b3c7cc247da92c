/*
 * Stores the certificate settings and forwards each changed value to the owner's SSL facade,
 * reached through SSL(), which is null without an owner. The password lives in the facade when
 * there is one and in a local field otherwise. Assign and LerIni go through the setters, so copied
 * or loaded values reach the facade too.
 */
#include "fiscal/services/FiscDFeCertificadosConf.h"

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscDFe.h"
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/IniFile.h"

TDFeSSL* TCertificadosConf::SSL() const {
    TFiscDFe* dono = FConfiguracoes.Owner();
    return dono ? &dono->SSL() : nullptr;
}

void TCertificadosConf::SetURLPFX(const std::string& valor) {
    // An unchanged value is not forwarded again.
    if (valor == FURLPFX) return;
    FURLPFX = valor;
    if (TDFeSSL* ssl = SSL()) ssl->SetURLPFX(valor);
}

void TCertificadosConf::SetArquivoPFX(const std::string& valor) {
    if (valor == FArquivoPFX) return;
    FArquivoPFX = valor;
    if (TDFeSSL* ssl = SSL()) ssl->SetArquivoPFX(valor);
}

void TCertificadosConf::SetDadosPFX(const std::string& valor) {
    if (valor == FDadosPFX) return;
    FDadosPFX = valor;
    if (TDFeSSL* ssl = SSL()) ssl->SetDadosPFX(valor);
}

void TCertificadosConf::SetNumeroSerie(const std::string& valor) {
    // The raw value is compared with the cleaned stored one, so "ab 12" against a stored "AB12"
    // still passes on and stores "AB12" again.
    if (valor == FNumeroSerie) return;
    std::string limpo;
    for (char c : valor)
        if (c != ' ') limpo += c;
    FNumeroSerie = fiscstr::Trim(fiscstr::Upper(limpo));
    if (TDFeSSL* ssl = SSL()) ssl->SetNumeroSerie(FNumeroSerie);
}

std::string TCertificadosConf::Senha() const {
    const TDFeSSL* ssl = SSL();
    // With a component the facade answers, so the local field is used only without one.
    return ssl ? ssl->Senha() : FSenhaSemComponente;
}

void TCertificadosConf::SetSenha(const std::string& valor) {
    if (TDFeSSL* ssl = SSL())
        ssl->SetSenha(valor);
    else
        FSenhaSemComponente = valor;
}

void TCertificadosConf::Assign(const TCertificadosConf& origem) {
    SetURLPFX(origem.FURLPFX);
    SetArquivoPFX(origem.FArquivoPFX);
    SetDadosPFX(origem.FDadosPFX);
    SetNumeroSerie(origem.FNumeroSerie);
    // The source's password is read through its own facade.
    SetSenha(origem.Senha());
    VerificarValidade = origem.VerificarValidade;
}

void TCertificadosConf::GravarIni(TIniFile& ini) const {
    ini.WriteString("DFe", "URLPFX", FURLPFX);
    ini.WriteString("DFe", "ArquivoPFX", FArquivoPFX);
    // The PFX bytes are stored as Base64 text; the read uses the encoded current value as default,
    // so a missing key keeps it.
    ini.WriteString("DFe", "DadosPFX", CodificarBase64(FDadosPFX));
    ini.WriteString("DFe", "NumeroSerie", FNumeroSerie);
    ini.WriteInteger("DFe", "VerificarValidade", VerificarValidade);
}

void TCertificadosConf::LerIni(const TIniFile& ini) {
    SetURLPFX(ini.ReadString("DFe", "URLPFX", FURLPFX));
    SetArquivoPFX(ini.ReadString("DFe", "ArquivoPFX", FArquivoPFX));
    SetDadosPFX(DecodificarBase64(ini.ReadString("DFe", "DadosPFX", CodificarBase64(FDadosPFX))));
    SetNumeroSerie(ini.ReadString("DFe", "NumeroSerie", FNumeroSerie));
    VerificarValidade = ini.ReadBool("DFe", "VerificarValidade", VerificarValidade);
}

/*
 * Holds the NF-e settings on top of TGeralConf and carries them through Assign and the INI
 * section. IdCSC and CSC are normalized only in their setters, and Assign and LerIni go through
 * those setters, so both paths store the same form.
 */
#include "fiscal/services/FiscNFeGeralConf.h"

#include <charconv>

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "platform/IniFile.h"

void TGeralConfNFe::SetIdCSC(const std::string& valor) {
    // The comparison is with the raw value, so passing the stored normalized form again, such as
    // "000012", returns at once.
    if (valor == FIdCSC) return;
    const std::string texto = fiscstr::Trim(valor);
    long long numero = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    // Anything but a whole non-negative number becomes 0: " 12 " gives "000012", while "12a" and
    // "-5" give "000000".
    if (erro != std::errc() || fim != texto.data() + texto.size() || numero < 0) numero = 0;
    FIdCSC = fiscstr::PoeZeros(std::to_string(numero), 6);
}

void TGeralConfNFe::SetCSC(const std::string& valor) {
    if (valor == FCSC) return;
    FCSC = fiscstr::Trim(valor);
}

void TGeralConfNFe::Assign(const TGeralConf& origem) {
    TGeralConf::Assign(origem);
    // Only an NF-e source carries these fields; from a plain TGeralConf only the base part is
    // copied.
    const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&origem);
    if (!nfe) return;
    ModeloDF = nfe->ModeloDF;
    VersaoDF = nfe->VersaoDF;
    AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
    SetIdCSC(nfe->FIdCSC);
    SetCSC(nfe->FCSC);
    VersaoQRCode = nfe->VersaoQRCode;
    CamposFatObrigatorios = nfe->CamposFatObrigatorios;
    ForcarGerarTagRejeicao938 = nfe->ForcarGerarTagRejeicao938;
    ForcarGerarTagRejeicao906 = nfe->ForcarGerarTagRejeicao906;
}

void TGeralConfNFe::GravarIni(TIniFile& ini) const {
    TGeralConf::GravarIni(ini);
    const std::string& s = FConfiguracoes.SessaoIni;
    // Without a section name, nothing NF-e-specific is written.
    if (s.empty()) return;
    ini.WriteString(s, "IdCSC", FIdCSC);
    ini.WriteInteger(s, "ModeloDF", ModeloDF);
    ini.WriteInteger(s, "VersaoDF", VersaoDF);
    ini.WriteInteger(s, "AtualizarXMLCancelado", AtualizarXMLCancelado);
    ini.WriteInteger(s, "VersaoQRCode", VersaoQRCode);
    ini.WriteInteger(s, "CamposFatObrigatorios", CamposFatObrigatorios);
    // The key name differs from the field's name, and LerIni reads the same key.
    ini.WriteInteger(s, "TagNT2018005", ForcarGerarTagRejeicao938);
    ini.WriteInteger(s, "ForcarGerarTagRejeicao906", ForcarGerarTagRejeicao906);
}

void TGeralConfNFe::LerIni(const TIniFile& ini) {
    TGeralConf::LerIni(ini);
    const std::string& s = FConfiguracoes.SessaoIni;
    if (s.empty()) return;
    SetIdCSC(ini.ReadString(s, "IdCSC", FIdCSC));
    ModeloDF = LerOrdinal(ini, s, "ModeloDF", ModeloDF, moNFCe);
    VersaoDF = LerOrdinal(ini, s, "VersaoDF", VersaoDF, ve400);
    AtualizarXMLCancelado = ini.ReadBool(s, "AtualizarXMLCancelado", AtualizarXMLCancelado);
    VersaoQRCode = LerOrdinal(ini, s, "VersaoQRCode", VersaoQRCode, veqr300);
    CamposFatObrigatorios = ini.ReadBool(s, "CamposFatObrigatorios", CamposFatObrigatorios);
    ForcarGerarTagRejeicao938 = LerOrdinal(ini, s, "TagNT2018005", ForcarGerarTagRejeicao938, fgtSempre);
    ForcarGerarTagRejeicao906 = LerOrdinal(ini, s, "ForcarGerarTagRejeicao906", ForcarGerarTagRejeicao906, fgtSempre);
}

/*
 * Keeps the named SSL bundle and its three back-ends consistent. Each back-end setter forwards the
 * value to the owner's SSL facade, stores it and recomputes the bundle name from a table of known
 * combinations. SetSSLLib applies a bundle's three back-ends with that recomputation suspended.
 * Assign and LerIni go through the same setters, so copying or reading a configuration also
 * reconfigures the facade. The other options are plain fields kept under the container's model
 * section.
 */
#include "fiscal/services/FiscDFeGeralConf.h"

#include "fiscal/services/FiscDFe.h"
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/IniFile.h"

namespace {

// One row per named bundle: the bundle and the crypt, HTTP and XML-sign back-ends it stands for.
struct TPacoteSSL {
    TSSLLib lib;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib xmlSign;
};

// libCustom is whatever combination is not one of these.
constexpr TPacoteSSL kPacotes[] = {
    {libNone, cryNone, httpNone, xsNone},
    {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
    {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
    {libCapicomIndy, cryCapicom, httpIndy, xsMsXmlCapicom},
    {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
};

}  // namespace

// The flag stops each of the three setters from recomputing FSSLLib from a half-applied bundle,
// because after the first setter the other two back-ends still hold their old values.
void TGeralConf::SetSSLLib(TSSLLib valor) {
    FAplicandoSSLLib = true;
    try {
        // libCustom matches no row, so it leaves the back-ends untouched and only the name is
        // stored.
        for (const TPacoteSSL& p : kPacotes) {
            if (p.lib != valor) continue;
            SetSSLCryptLib(p.crypt);
            SetSSLHttpLib(p.http);
            SetSSLXmlSignLib(p.xmlSign);
        }
    } catch (...) {
        FAplicandoSSLLib = false;
        throw;
    }
    FAplicandoSSLLib = false;
    FSSLLib = valor;
}

// The facade is told first; if it throws, the stored value and the bundle name stay as they were.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib valor) {
    if (TFiscDFe* dono = FConfiguracoes.Owner()) dono->SSL().SetSSLCryptLib(valor);
    FSSLCryptLib = valor;
    RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib valor) {
    if (TFiscDFe* dono = FConfiguracoes.Owner()) dono->SSL().SetSSLHttpLib(valor);
    FSSLHttpLib = valor;
    RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib valor) {
    if (TFiscDFe* dono = FConfiguracoes.Owner()) dono->SSL().SetSSLXmlSignLib(valor);
    FSSLXmlSignLib = valor;
    RecalcularSSLLib();
}

// Runs after every single back-end change: for example, switching only the HTTP back-end of an
// OpenSSL bundle matches no row and yields libCustom.
void TGeralConf::RecalcularSSLLib() {
    if (FAplicandoSSLLib) return;
    FSSLLib = libCustom;
    for (const TPacoteSSL& p : kPacotes)
        if (p.crypt == FSSLCryptLib && p.http == FSSLHttpLib && p.xmlSign == FSSLXmlSignLib) FSSLLib = p.lib;
}

// Throws std::invalid_argument from std::stoi if the form's text does not begin with a number.
int TGeralConf::FormaEmissaoCodigo() const { return std::stoi(TipoEmissaoToStr(FormaEmissao)); }

// For example "Erro: %MSG%" is returned as stored, while "Erro" without any placeholder gives
// CFormatoAlertaPadrao.
std::string TGeralConf::FormatoAlerta() const {
    for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (FFormatoAlerta.find(marca) != std::string::npos) return FFormatoAlerta;
    return CFormatoAlertaPadrao;
}

// The back-ends go through the setters, so this owner's facade follows them and the bundle name is
// recomputed rather than copied.
void TGeralConf::Assign(const TGeralConf& origem) {
    SetSSLCryptLib(origem.FSSLCryptLib);
    SetSSLHttpLib(origem.FSSLHttpLib);
    SetSSLXmlSignLib(origem.FSSLXmlSignLib);
    FormaEmissao = origem.FormaEmissao;
    Salvar = origem.Salvar;
    ExibirErroSchema = origem.ExibirErroSchema;
    FFormatoAlerta = origem.FFormatoAlerta;
    RetirarAcentos = origem.RetirarAcentos;
    RetirarEspacos = origem.RetirarEspacos;
    IdentarXML = origem.IdentarXML;
    ValidarDigest = origem.ValidarDigest;
}

// The back-ends always go to the shared "DFe" section; the rest is written only when the container
// has a model section.
void TGeralConf::GravarIni(TIniFile& ini) const {
    ini.WriteInteger("DFe", "SSLCryptLib", FSSLCryptLib);
    ini.WriteInteger("DFe", "SSLHttpLib", FSSLHttpLib);
    ini.WriteInteger("DFe", "SSLXmlSignLib", FSSLXmlSignLib);
    const std::string& s = FConfiguracoes.SessaoIni;
    if (s.empty()) return;
    ini.WriteInteger(s, "FormaEmissao", FormaEmissao);
    ini.WriteInteger(s, "SalvarGer", Salvar);
    ini.WriteInteger(s, "ExibirErroSchema", ExibirErroSchema);
    ini.WriteString(s, "FormatoAlerta", FFormatoAlerta);
    ini.WriteInteger(s, "RetirarAcentos", RetirarAcentos);
    ini.WriteInteger(s, "RetirarEspacos", RetirarEspacos);
    ini.WriteInteger(s, "IdentarXML", IdentarXML);
    ini.WriteInteger(s, "ValidarDigest", ValidarDigest);
}

// LerOrdinal keeps the current back-end for a missing key or an ordinal outside 0 through the
// given last value, and the setter still runs, so the facade is pushed again either way.
void TGeralConf::LerIni(const TIniFile& ini) {
    SetSSLCryptLib(LerOrdinal(ini, "DFe", "SSLCryptLib", FSSLCryptLib, cryWinCrypt));
    SetSSLHttpLib(LerOrdinal(ini, "DFe", "SSLHttpLib", FSSLHttpLib, httpIndy));
    SetSSLXmlSignLib(LerOrdinal(ini, "DFe", "SSLXmlSignLib", FSSLXmlSignLib, xsLibXml2));
    const std::string& s = FConfiguracoes.SessaoIni;
    if (s.empty()) return;
    // Every key falls back to the current value, so keys missing from the file leave those
    // settings unchanged.
    FormaEmissao = LerOrdinal(ini, s, "FormaEmissao", FormaEmissao, teOffLine);
    Salvar = ini.ReadBool(s, "SalvarGer", Salvar);
    ExibirErroSchema = ini.ReadBool(s, "ExibirErroSchema", ExibirErroSchema);
    FFormatoAlerta = ini.ReadString(s, "FormatoAlerta", FFormatoAlerta);
    RetirarAcentos = ini.ReadBool(s, "RetirarAcentos", RetirarAcentos);
    RetirarEspacos = ini.ReadBool(s, "RetirarEspacos", RetirarEspacos);
    IdentarXML = ini.ReadBool(s, "IdentarXML", IdentarXML);
    ValidarDigest = ini.ReadBool(s, "ValidarDigest", ValidarDigest);
}

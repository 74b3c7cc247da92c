/*
 * Holds the NF-e file settings on top of the shared TArquivosConf. Its folder getters choose the
 * label by document kind before calling the base GetPath. Copying and INI persistence of the
 * NF-e-only fields each run the base version first, then handle the fields declared here.
 */
#include "fiscal/services/FiscNFeArquivosConf.h"

#include "fiscal/services/FiscDFe.h"
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "platform/IniFile.h"

std::string TArquivosConfNFe::GetPathNFe(TDateTime Data, const std::string& CNPJ, const std::string& IE, int Modelo) {
    std::string descricao;
    // Only 55, 65 and 0 set a label, so any other model passes an empty label to GetPath. With 0
    // and no owner the label is "NFe".
    if (Modelo == 55) descricao = "NFe";
    if (Modelo == 65) descricao = "NFCe";
    if (Modelo == 0) descricao = FConfiguracoes.Owner() ? FConfiguracoes.Owner()->GetNomeModeloDFe() : "NFe";
    return GetPath(PathNFe, descricao, CNPJ, IE, Data, descricao);
}

std::string TArquivosConfNFe::GetPathInu(const std::string& CNPJ, const std::string& IE, const std::string& AModelo) {
    // No date is given here: the default TDateTime is passed in its place.
    return GetPath(PathInu, "Inu", CNPJ, IE, TDateTime(), AModelo);
}

std::string TArquivosConfNFe::GetPathEvento(TFiscTipoEvento tipoEvento, const std::string& CNPJ,
                                            const std::string& IE, TDateTime Data) {
    // The folder GetPath builds is handed to NivelDoEvento with the event type, which decides any
    // further level.
    return NivelDoEvento(GetPath(PathEvento, "Evento", CNPJ, IE, Data), tipoEvento);
}

void TArquivosConfNFe::Assign(const TArquivosConf& origem) {
    TArquivosConf::Assign(origem);
    // A source that is not a TArquivosConfNFe still gets the base fields copied, while the NF-e
    // fields here keep their values.
    const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&origem);
    if (!nfe) return;
    EmissaoPathNFe = nfe->EmissaoPathNFe;
    SalvarEvento = nfe->SalvarEvento;
    SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
    NormatizarMunicipios = nfe->NormatizarMunicipios;
    PathNFe = nfe->PathNFe;
    PathInu = nfe->PathInu;
    PathEvento = nfe->PathEvento;
    PathArquivoMunicipios = nfe->PathArquivoMunicipios;
}

void TArquivosConfNFe::GravarIni(TIniFile& ini) const {
    TArquivosConf::GravarIni(ini);
    const std::string& s = FConfiguracoes.SessaoIni;
    // Without a section name only the base fields are written. LerIni has the same guard.
    if (s.empty()) return;
    ini.WriteInteger(s, "SalvarEvento", SalvarEvento);
    ini.WriteInteger(s, "SalvarApenasNFeProcessadas", SalvarApenasNFeProcessadas);
    // The flags are written as integers and read back with ReadBool.
    ini.WriteInteger(s, "EmissaoPathNFe", EmissaoPathNFe);
    ini.WriteInteger(s, "NormatizarMunicipios", NormatizarMunicipios);
    ini.WriteString(s, "PathNFe", PathNFe);
    ini.WriteString(s, "PathInu", PathInu);
    ini.WriteString(s, "PathEvento", PathEvento);
    ini.WriteString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const TIniFile& ini) {
    TArquivosConf::LerIni(ini);
    const std::string& s = FConfiguracoes.SessaoIni;
    if (s.empty()) return;
    // Each read falls back to the current value, so a missing key leaves the field as it was.
    SalvarEvento = ini.ReadBool(s, "SalvarEvento", SalvarEvento);
    SalvarApenasNFeProcessadas = ini.ReadBool(s, "SalvarApenasNFeProcessadas", SalvarApenasNFeProcessadas);
    EmissaoPathNFe = ini.ReadBool(s, "EmissaoPathNFe", EmissaoPathNFe);
    NormatizarMunicipios = ini.ReadBool(s, "NormatizarMunicipios", NormatizarMunicipios);
    PathNFe = ini.ReadString(s, "PathNFe", PathNFe);
    PathInu = ini.ReadString(s, "PathInu", PathInu);
    PathEvento = ini.ReadString(s, "PathEvento", PathEvento);
    PathArquivoMunicipios = ini.ReadString(s, "PathArquivoMunicipios", PathArquivoMunicipios);
}

/*
 * Builds the folders where fiscal XML files go and keeps the file-related settings. PathSalvar,
 * PathSchemas and IniServicos fill an empty value from the program folder the first time they are
 * read and store it. GetPath walks OrdenacaoPath, built once from the Separar flags, adding one
 * level per entry and creating the folders; the download paths feed it a base from PastaDownload.
 * The month and day flags are kept consistent through their setters, which Assign and LerIni also
 * use.
 */
#include "fiscal/services/FiscDFeArquivosConf.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/ArquivoPrivado.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscDFe.h"
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/IniFile.h"
#include "platform/Utf8.h"
#include "platform/os/ProgramFolder.h"

namespace {

std::string ComBarra(std::string pasta) {
    if (pasta.empty() || pasta.back() != '/') pasta += '/';
    return pasta;
}

// Pads to two digits, e.g. 3 becomes "03", for month and day folders.
std::string DoisDigitos(int n) {
    char texto[8];
    std::snprintf(texto, sizeof texto, "%02d", n);
    return texto;
}

}  // namespace

// opIE has no entry in this list and falls through to the empty name.
std::string NomeOrdenacaoPath(TTagOrdenacaoPath item) {
    switch (item) {
    case opNenhum: return "(nenhum)";
    case opCNPJ: return "CNPJ";
    case opModelo: return "Modelo";
    case opData: return "Data";
    case opLiteral: return "Literal";
    case opIE: break;
    }
    return {};
}

// Writes the default back into the member, so later reads return the stored folder; without an
// owner the value only gets trimmed and its '/'.
std::string TArquivosConf::PastaPadrao(std::string& valor, const char* nome) {
    if (valor.empty() && FConfiguracoes.Owner()) valor = ProgramFolder() + nome;
    valor = ComBarra(fiscstr::Trim(valor));
    return valor;
}

std::string TArquivosConf::PathSalvar() { return PastaPadrao(FPathSalvar, "Docs"); }

std::string TArquivosConf::PathSchemas() { return PastaPadrao(FPathSchemas, "Schemas"); }

// Unlike the folders, this file name gets no trailing '/' and is not trimmed.
std::string TArquivosConf::IniServicos() {
    if (FIniServicos.empty() && FConfiguracoes.Owner())
        FIniServicos = ProgramFolder() + FConfiguracoes.WebServices().ResourceName + ".ini";
    return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool valor) {
    FSepararPorMes = valor;
    // Day folders sit under month folders, so turning months off also turns days off.
    if (!valor) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool valor) {
    FSepararPorDia = valor;
    if (valor) FSepararPorMes = true;
}

void TArquivosConf::PreencherOrdenacao() {
    // Built only while empty, so a list set by hand or built earlier wins over later flag changes.
    if (!OrdenacaoPath.empty()) return;
    if (SepararPorCNPJ) OrdenacaoPath.push_back(opCNPJ);
    if (SepararPorIE) OrdenacaoPath.push_back(opIE);
    if (SepararPorModelo) OrdenacaoPath.push_back(opModelo);
    // One date level covers year, month and day; their split is done by AcrescentarData.
    if (SepararPorAno || FSepararPorMes || FSepararPorDia) OrdenacaoPath.push_back(opData);
    if (AdicionarLiteral) OrdenacaoPath.push_back(opLiteral);
}

void TArquivosConf::AcrescentarData(std::string& path, TDateTime Data) const {
    // A default TDateTime means the current time.
    const TDateParts d = DecodeDateTime(Data == TDateTime() ? Now() : Data);
    const std::string ano = std::to_string(d.year);
    if (SepararPorAno) path += ano;
    if (!FSepararPorMes) return;
    // With year, month and day the level is "YYYY/MM/DD"; without the year it is "YYYYMM" or
    // "YYYYMM/DD".
    if (SepararPorAno)
        path = ComBarra(path) + DoisDigitos(d.month);
    else
        path += ano + DoisDigitos(d.month);
    if (FSepararPorDia) path = ComBarra(path) + DoisDigitos(d.day);
}

std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                                   const std::string& IE, TDateTime Data, const std::string& ModeloDescr) {
    std::string path = APath.empty() ? PathSalvar() : APath;
    PreencherOrdenacao();
    TFiscDFe* dono = FConfiguracoes.Owner();
    for (TTagOrdenacaoPath item : OrdenacaoPath) {
        // Every level starts after a '/', even one that adds no text.
        path = ComBarra(path);
        switch (item) {
        case opCNPJ: {
            std::string digitos = fiscstr::ApenasNumeros(CNPJ);
            // Without a CNPJ the certificate's, loading it when needed.
            if (digitos.empty() && dono) digitos = fiscstr::ApenasNumeros(dono->SSL().CertCNPJ());
            path += digitos;
            break;
        }
        // A given ModeloDescr wins; with no owner an empty one stays empty; otherwise the owner's
        // model name.
        case opModelo: path += !ModeloDescr.empty() || !dono ? ModeloDescr : dono->GetNomeModeloDFe(); break;
        case opData: AcrescentarData(path, Data); break;
        case opLiteral:
            // A base already ending in the literal, e.g. ".../Down/" with "Down", does not get it
            // twice.
            if (!ALiteral.empty() && !path.ends_with(ALiteral + "/")) path += ALiteral;
            break;
        case opIE: path += fiscstr::ApenasNumeros(IE); break;
        case opNenhum: break;
        }
    }
    CriarPastas(path);
    return path;
}

std::string TArquivosConf::NivelDoEvento(std::string path, TFiscTipoEvento tipoEvento) const {
    if (!AdicionarLiteral) return path;
    path = ComBarra(path) + TipoEventoToNome(tipoEvento);
    CriarPastas(path);
    return path;
}

std::string TArquivosConf::PastaDownload(const std::string& xNome) {
    // The default is stored in DownloadDFe, so later changes to PathSalvar do not move it.
    if (DownloadDFe.PathDownload.empty()) DownloadDFe.PathDownload = PathSalvar();
    std::string pasta = DownloadDFe.PathDownload;
    if (!DownloadDFe.SepararPorNome || xNome.empty()) return pasta;
    // Bytes of accented letters (UTF-8, above 127) stay with the ASCII letters
    // and digits; the layout's 60 characters at most, so the folder's name
    // stays within the file system's 255 bytes.
    std::string nome;
    for (const unsigned char c : utf8::Left(utf8::FromWin1252(xNome), 60))
        if (std::isalnum(c) || c > 127) nome += static_cast<char>(c);
    // A name left with no letters or digits keeps the documents in the base folder.
    return nome.empty() ? pasta : ComBarra(pasta) + nome;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ, const std::string& IE,
                                           TDateTime Data) {
    return GetPath(PastaDownload(xNome), "Down", CNPJ, IE, Data);
}

std::string TArquivosConf::GetPathDownloadEvento(TFiscTipoEvento tipoEvento, const std::string& xNome,
                                                 const std::string& CNPJ, const std::string& IE, TDateTime Data) {
    return NivelDoEvento(GetPath(PastaDownload(xNome), "Evento", CNPJ, IE, Data), tipoEvento);
}

// Month is set before day, so a source with days on ends with months on too.
void TArquivosConf::Assign(const TArquivosConf& origem) {
    FPathSalvar = origem.FPathSalvar;
    FPathSchemas = origem.FPathSchemas;
    FIniServicos = origem.FIniServicos;
    Salvar = origem.Salvar;
    AdicionarLiteral = origem.AdicionarLiteral;
    SepararPorCNPJ = origem.SepararPorCNPJ;
    SepararPorIE = origem.SepararPorIE;
    SepararPorModelo = origem.SepararPorModelo;
    SepararPorAno = origem.SepararPorAno;
    SetSepararPorMes(origem.FSepararPorMes);
    SetSepararPorDia(origem.FSepararPorDia);
    OrdenacaoPath = origem.OrdenacaoPath;
    DownloadDFe = origem.DownloadDFe;
}

void TArquivosConf::GravarIni(TIniFile& ini) const {
    // With no section name nothing is written; the flags go out as integers and OrdenacaoPath is
    // not saved.
    const std::string& s = FConfiguracoes.SessaoIni;
    if (s.empty()) return;
    ini.WriteString(s, "PathSalvar", FPathSalvar);
    ini.WriteString(s, "PathSchemas", FPathSchemas);
    ini.WriteString(s, "IniServicos", FIniServicos);
    ini.WriteInteger(s, "SalvarArq", Salvar);
    ini.WriteInteger(s, "AdicionarLiteral", AdicionarLiteral);
    ini.WriteInteger(s, "SepararPorCNPJ", SepararPorCNPJ);
    ini.WriteInteger(s, "SepararPorIE", SepararPorIE);
    ini.WriteInteger(s, "SepararPorModelo", SepararPorModelo);
    ini.WriteInteger(s, "SepararPorAno", SepararPorAno);
    ini.WriteInteger(s, "SepararPorMes", FSepararPorMes);
    ini.WriteInteger(s, "SepararPorDia", FSepararPorDia);
    ini.WriteString(s, "Download.PathDownload", DownloadDFe.PathDownload);
    ini.WriteInteger(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const TIniFile& ini) {
    const std::string& s = FConfiguracoes.SessaoIni;
    if (s.empty()) return;
    // Each current value is the default, so a missing key leaves the setting unchanged.
    FPathSalvar = ini.ReadString(s, "PathSalvar", FPathSalvar);
    FPathSchemas = ini.ReadString(s, "PathSchemas", FPathSchemas);
    FIniServicos = ini.ReadString(s, "IniServicos", FIniServicos);
    Salvar = ini.ReadBool(s, "SalvarArq", Salvar);
    AdicionarLiteral = ini.ReadBool(s, "AdicionarLiteral", AdicionarLiteral);
    SepararPorCNPJ = ini.ReadBool(s, "SepararPorCNPJ", SepararPorCNPJ);
    SepararPorIE = ini.ReadBool(s, "SepararPorIE", SepararPorIE);
    SepararPorModelo = ini.ReadBool(s, "SepararPorModelo", SepararPorModelo);
    SepararPorAno = ini.ReadBool(s, "SepararPorAno", SepararPorAno);
    // Read through the setters in month-then-day order, keeping day folders only under months.
    SetSepararPorMes(ini.ReadBool(s, "SepararPorMes", FSepararPorMes));
    SetSepararPorDia(ini.ReadBool(s, "SepararPorDia", FSepararPorDia));
    DownloadDFe.PathDownload = ini.ReadString(s, "Download.PathDownload", DownloadDFe.PathDownload);
    DownloadDFe.SepararPorNome = ini.ReadBool(s, "Download.SepararPorNome", DownloadDFe.SepararPorNome);
}

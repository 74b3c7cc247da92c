#pragma once
// File and folder settings: where XML files are saved, the schema folder, the
// override file of the service-address table, and the path builder that adds
// the per-company, per-model, dated and literal subfolders.
#include <string>
#include <vector>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TConfiguracoes;
class TIniFile;

enum TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };
// The level's name as the settings list it: "(nenhum)", "CNPJ", "Modelo",
// "Data", "Literal"; opIE has none (empty).
std::string NomeOrdenacaoPath(TTagOrdenacaoPath item);

// Download folder settings (only the DF-e distribution uses them).
struct TDownloadConf {
    std::string PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf {
public:
    explicit TArquivosConf(TConfiguracoes& configuracoes) : FConfiguracoes(configuracoes) {}
    virtual ~TArquivosConf() = default;
    TArquivosConf(const TArquivosConf&) = delete;
    TArquivosConf& operator=(const TArquivosConf&) = delete;

    // Default: the program folder + "Docs"; always with a trailing "/".
    std::string PathSalvar();
    void SetPathSalvar(const std::string& valor) { FPathSalvar = valor; }
    // Default: the program folder + "Schemas"; always with a trailing "/".
    std::string PathSchemas();
    void SetPathSchemas(const std::string& valor) { FPathSchemas = valor; }
    // Default: the program folder + the table's resource name + ".ini".
    std::string IniServicos();
    void SetIniServicos(const std::string& valor) { FIniServicos = valor; }

    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return FSepararPorMes; }
    // false also turns SepararPorDia off.
    void SetSepararPorMes(bool valor);
    bool SepararPorDia() const { return FSepararPorDia; }
    // true also turns SepararPorMes on.
    void SetSepararPorDia(bool valor);
    // Filled from the flags at the first path request, then kept.
    std::vector<TTagOrdenacaoPath> OrdenacaoPath;
    TDownloadConf DownloadDFe;

    // The folder under APath (PathSalvar when empty) with the levels of
    // OrdenacaoPath; created when missing.
    std::string GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ = "",
                        const std::string& IE = "", TDateTime Data = TDateTime(), const std::string& ModeloDescr = "");

    // Folders of documents received by the DF-e distribution: under
    // DownloadDFe.PathDownload (PathSalvar when empty), with SepararPorNome a
    // level of the letters and digits of xNome, then the path builder with
    // the literal "Down"; the events' folder, with the literal "Evento", gets
    // with AdicionarLiteral one more level named by the event type.
    std::string GetPathDownload(const std::string& xNome = "", const std::string& CNPJ = "",
                                const std::string& IE = "", TDateTime Data = TDateTime());
    std::string GetPathDownloadEvento(TFiscTipoEvento tipoEvento, const std::string& xNome = "",
                                      const std::string& CNPJ = "", const std::string& IE = "",
                                      TDateTime Data = TDateTime());

    virtual void Assign(const TArquivosConf& origem);
    virtual void GravarIni(TIniFile& ini) const;
    virtual void LerIni(const TIniFile& ini);

protected:
    // With AdicionarLiteral, the folder plus a level named by the event type
    // ("Cancelamento"), created; otherwise the folder as it is.
    std::string NivelDoEvento(std::string path, TFiscTipoEvento tipoEvento) const;

    TConfiguracoes& FConfiguracoes;

private:
    std::string PastaPadrao(std::string& valor, const char* nome);
    std::string PastaDownload(const std::string& xNome);
    void PreencherOrdenacao();
    void AcrescentarData(std::string& path, TDateTime Data) const;

    std::string FPathSalvar, FPathSchemas, FIniServicos;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
};

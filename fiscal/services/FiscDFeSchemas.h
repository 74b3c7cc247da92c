#pragma once
// The tax authority's schema files (*.xsd) of one folder: the folder is
// listed once (again only when the configured folder changes) and a schema
// base name is looked up for a wanted version, exactly or at the closest
// lower version. Names compare without regard to case, since the files keep
// the authority's spelling ("nfe_v4.00.xsd") while the service names differ
// ("Nfe").
#include <string>
#include <string_view>
#include <vector>

// "_v" in "consStatServ_v4.00.xsd".
inline constexpr const char* SeparadorVersaoSchema = "_v";

// The version text after the first "_v" up to ".xsd"; empty without "_v".
std::string ExtrairVersaoArqSchema(std::string_view arquivo);
// Two decimals and a point ("4.00"); empty for 0 or less.
std::string FormatarVersao(double versao);
// The text as a number with a point; 0 when unreadable.
double StrToVersao(std::string_view texto);
// The schema base name of an NF-e service name ("NfeStatusServico" ->
// "consStatServ"); empty for a name that is not a service.
std::string NomeServicoToNomeSchema(std::string_view servico);

class TSchemasDFe {
public:
    // The file of `nome` for the wanted version (or the closest lower one) in
    // the folder, with the folder in front; empty and versao 0 when nothing
    // fits. An empty name returns at once and leaves versao untouched.
    // Raises EFiscDFeException when the folder holds no schema at all.
    std::string AcharArquivoSchema(const std::string& nome, double& versao, const std::string& pastaSchemas);

    const std::vector<std::string>& ListaDeSchemas() const { return FListaDeSchemas; }
    const std::string& PathSchemas() const { return FPathSchemas; }

private:
    void ListarPasta();

    std::vector<std::string> FListaDeSchemas;
    std::string FPathSchemas;
};

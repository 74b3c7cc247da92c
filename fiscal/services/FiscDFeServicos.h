#pragma once
// The service-address table of the fiscal component: per model, state (or
// shared authority) and environment, the endpoint of each web service by
// version, the redirections to the authorities that serve other states, and
// the NFC-e QR-code and consultation addresses. The table is INI text, built
// into the program and replaced by a file of the same name in the program
// folder when one exists; it is read once, at the first look-up.
#include <functional>
#include <string>
#include <vector>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/MemIniFile.h"

// The table's lines: the override file when it exists and is not empty, else
// the built-in table of that resource name.
std::vector<std::string> LerTabelaServicos(const std::string& IniServicos, const std::string& ResourceName);

class TDFeServicos {
public:
    // Given a service name and the version a look-up settled on, the version
    // of the schema file that exists for it (0 when none); the component
    // answers it from its schema folder.
    using TVersaoSchema = std::function<double(const std::string& servico, double versao)>;

    explicit TDFeServicos(TVersaoSchema versaoSchema) : FVersaoSchema(std::move(versaoSchema)) {}

    std::string ResourceName = "FiscNFeServicos";
    // The override file; empty or missing (or empty on disk) means the built-in table.
    std::string IniServicos;
    // The table as lines of text.
    std::vector<std::string> Params;

    // Fills Params from the file or the built-in table. An override file that
    // exists but cannot be read raises: a broken installation is reported.
    void LerParams();
    // Loads the in-memory table from Params (reading them first when empty);
    // with somenteUmaVez nothing happens once loaded.
    void CarregarIniParams(bool somenteUmaVez = true);
    bool IniParamsCarregado() const { return FCarregado; }

    // One section, no redirection: the address of the service at the wanted
    // version or the closest lower one (versao becomes the version found, 0
    // for the unversioned key).
    std::string LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                                        double& Versao);
    // The same look-up of one section, giving the value as a service name
    // (a WSDL or SOAP-action section's entry).
    void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                     std::string& Servico);
    // The full look-up with redirections and the schema version step.
    void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TFiscTipoAmbiente TipoAmbiente,
                            const std::string& NomeServico, double& Versao, std::string& URL, std::string& Servico,
                            std::string& SoapAction);
    std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF, TFiscTipoAmbiente TipoAmbiente,
                               const std::string& NomeServico, double VersaoBase);
    double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF, TFiscTipoAmbiente TipoAmbiente,
                             const std::string& NomeServico, double VersaoBase);

private:
    void LerSecao(const std::string& secao, const std::string& servico, double& versao, std::string& url,
                  std::string& wsdl, std::string& soapAction);
    std::string Entre(const std::string& nome) const { return "\"" + nome + "\""; }

    TVersaoSchema FVersaoSchema;
    TMemIniFile FIniParams;
    bool FCarregado = false;
};

#pragma once
// The fiscal operations of the settings form that are not tied to one sale:
// service status, certificate validity and store list, number-range
// disablement, consultation by access key and cancellation by key or from
// the XML file. The operations that talk to the tax authority configure the
// data module's fiscal component from the settings row first (a failure
// shows "Erro ao carregar configurações!" and sends nothing), ask their
// inputs through the dialog interface (Cancel on any stops before anything
// is sent) and return the lines of the answer window; nothing when they
// stopped. The component's failures (invalid input, communication, refusal)
// pass through as its exceptions.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backoffice/nfce/uNumerosNaoAutorizados.h"
#include "fiscal/ssl/FiscDadosCertificado.h"
#include "fiscal/ssl/FiscListaCertificados.h"

class TDM;

using TResposta = std::optional<std::vector<std::string>>;

namespace funcoesfiscais {

// "Status do WebService": the status service's answer.
TResposta StatusServico(TDM& dm);

// "Data de Validade": the expiry date ("DD/MM/YYYY") of the certificate with
// this serial number in the store, opened with the password.
std::string DataValidade(TDM& dm, const std::string& serie, const std::string& senha);

// The store's list: the certificates (the PFX files of Certificados/ that
// the password opens, then those of the tokens present) that carry a CNPJ,
// and the PFX files there that did not open.
struct TCertificadosDaStore {
    std::vector<TDadosCertificado> Certificados;
    std::vector<TPFXNaoAberto> NaoAbertos;
};
TCertificadosDaStore CertificadosDaStore(TDM& dm, const std::string& senha);

// "Inutilizar Numeração"; an accepted range is no longer listed among the
// numbers never authorised (`baixa`). A range accepted whose removal from
// that list was lost with the connection is written first, and nothing is
// asked nor sent to the authority.
TResposta Inutilizar(TDM& dm, TBaixaInutilizados& baixa);

// "Consultar pela Chave".
TResposta ConsultarPelaChave(TDM& dm);

// "Cancelamento pela Chave".
TResposta CancelarPelaChave(TDM& dm);

// "Cancelamento pelo XML": `escolheArquivo` gets the folder to start in and
// returns the file chosen (nothing when cancelled).
using TEscolheArquivo = std::function<std::optional<std::string>(const std::string& pasta)>;
TResposta CancelarPeloXML(TDM& dm, const TEscolheArquivo& escolheArquivo);

// A justification the authority takes: 15 to 255 characters once trimmed;
// otherwise the user is told so and the answer is false.
bool ConfereJustificativa(const std::string& justificativa);

// The author of a cancellation offered for an access key: the emitter's CNPJ
// inside it (14 characters from the 7th); empty for a shorter key.
std::string AutorDaChave(const std::string& chave);

} // namespace funcoesfiscais

#pragma once
// The NFC-e numbers drawn and never authorised (table nfce_nao_autorizadas,
// filled by the database when such a document's rows are deleted): they
// leave a gap in the series that the authority must be asked to disable.
// Listed as ranges of consecutive numbers for the NFC-e screen, and taken
// off when a disablement that covers them is accepted.
#include <optional>
#include <string>
#include <vector>

#include "pos/core/uGravacaoUnica.h"

class TDM;

struct TFaixaNaoAutorizada {
    int modelo = 0;
    int serie = 0;
    int ambiente = 0;  // as in NFCE: 1 production, 2 tests
    int inicial = 0;
    int final = 0;
};

// In model, environment, series and number order; read on the shared
// transaction.
std::vector<TFaixaNaoAutorizada> NumerosNaoAutorizados(TDM& dm);

// "modelo 65, série 1: 1, 5 a 7; ..." (with "(homologação)" for the test
// environment); empty when there is none.
std::string TextoNaoAutorizados(const std::vector<TFaixaNaoAutorizada>& faixas);

// The numbers of accepted disablements taken off the list. A write whose
// connection was lost keeps the disablement, with its protocol, and writes
// it at the next disablement before anything is sent to the authority: the
// numbers are never disabled twice. A save left in doubt is asked about
// first (TGravacaoUnica); a removal written again would take off nothing
// more.
class TBaixaInutilizados {
public:
    explicit TBaixaInutilizados(TDM& dm) : dm_(dm) {}

    // Takes off the numbers of `inutilizada`, accepted with `protocolo`, and
    // commits (commit-retaining). A failure keeps it for the next
    // disablement: a lost connection is told (with the protocol) and
    // returns, any other failure raises.
    void Baixa(const TFaixaNaoAutorizada& inutilizada, const std::string& protocolo);
    // Whether a disablement kept by a lost connection waited: it is written
    // now and the user told so (a connection lost again raises
    // EGravacaoPerdida, the disablement still kept).
    bool Pendente();

private:
    TGravacao Grava();

    TDM& dm_;
    TGravacaoUnica gravacao_;
    std::optional<TFaixaNaoAutorizada> pendente_;
    std::string protocolo_;
};

#pragma once
// The NFC-e numbers drawn and never authorised (table nfce_nao_autorizadas,
// filled by the database when such a document's rows are deleted): they
// leave a gap in the series that the authority must be asked to disable.
// Listed as ranges of consecutive numbers for the NFC-e screen, and taken
// off when a disablement that covers them is accepted.
#include <string>
#include <vector>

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

// Takes off the numbers of an accepted disablement and commits
// (commit-retaining).
void BaixaInutilizados(TDM& dm, const TFaixaNaoAutorizada& inutilizada);

#pragma once
// Puts a read approximate-tax table into table NCM: the old rows are deleted
// and the new ones inserted (one prepared statement, in the file's order)
// in one transaction of its own, committed only at the end, so a failure
// half-way keeps the old table whole. A row the database refuses (a text the
// database's character set lacks, a code too long) is left out and counted.
#include <functional>
#include <string>

#include "backoffice/estoque/TabelaIBPT.h"

class TDbConnection;

struct TResultadoImportacaoNCM {
    int gravadas = 0;
    int recusadas = 0;  // rows the database refused
};

// `progresso` (may be empty) gets the index (1-based) of each row written.
TResultadoImportacaoNCM SubstituiTabelaNCM(TDbConnection& banco, const TTabelaIBPT& tabela,
                                           const std::function<void(int)>& progresso = {});

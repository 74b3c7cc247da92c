#pragma once
// "Listagem do Estoque" of the products form: the rows of the products
// dataset (those of the last search) ordered by group and name, listed by
// the report relListaProd. The rows are ordered in a memory copy, so the
// dataset and its current record stay as they are.
#include <functional>
#include <string>
#include <vector>

class TDbMemTable;
class TDbRecordSet;
class TReport;
class Tdmrel;

// Copies the rows of `dados` into `destino` (fields and all), ordered by the
// fields named, in the order of the grids' sorting.
void CopiaOrdenado(TDbRecordSet& dados, const std::vector<std::string>& campos, TDbMemTable& destino);

// Builds the listing over `produtos` ordered by "grupo; nome" and hands the
// report to `mostra` (the form previews it).
void ListagemDoEstoque(Tdmrel& rel, TDbRecordSet& produtos, const std::function<void(TReport&)>& mostra);

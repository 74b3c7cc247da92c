#pragma once
// The closing report of a cash register: fixed-width text with the register's
// waiters, service charge, couvert, products, losses, cancellations and
// deleted sales, the
// totals of sales, deductions, receipts and cash in the drawer, and the
// receipts per user. It is always saved as Caixas/Caixa_NNNNNN-date-time.txt
// in the program folder (Windows-1252, CR LF); with IMPCAIXA "S" it is also
// printed on the cashier's POS printer, with "N" the file is opened on screen.
//
// The data are read on the shared transaction, so a closing in progress sees
// its own uncommitted changes. Reading and laying out are separate steps:
// the same data give the file text and the printer text, in which every text
// that comes from the database is kept from being read as printer tags.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/DateTime.h"

// The cashier printer row (impressoras.caixa = 'S'); all zero/empty without one.
struct TImpressoraCaixa {
    int colunas = 0;
    int linhas = 0;
    std::string guilhotina;
    std::string porta;
    std::string fabricante;
    int vias = 0;
};

// A line of the waiters (commission, sold) or products (quantity, total) summaries.
struct TResumoCaixa {
    int codigo = 0;
    std::string nome;
    Currency valor1;
    Currency valor2;
};

struct TServicoCaixa {
    int quant = 0;
    Currency percentual, valor, quebra, realizado;
};

struct TCouvertCaixa {
    int quant = 0;
    Currency valor, quebra, total;
};

struct TFormaCaixa {
    std::string forma;
    Currency valor;
};

struct TUsuarioCaixa {
    int tipo = 0;
    std::string usuario;
    std::string forma;
    Currency valor;
};

// A sale deleted from the register: its order, when and by whom, the amount
// due and the change it had given.
struct TVendaExcluida {
    int pedido = 0;
    std::string quando;  // "dd/mm hh:mm"
    std::string responsavel;
    Currency apagar, troco;
};

struct TDadosFechamento {
    int numero = 0;
    TImpressoraCaixa impressora;
    std::string abertura;    // "dd/mm/yyyy hh:mm:ss"
    std::string fechamento;
    Currency troco;          // change given in the register's orders
    Currency suprimento;     // opening float (0 when not above 0)
    Currency entradas, saidas, contas;
    std::vector<TResumoCaixa> garcons;
    std::optional<TServicoCaixa> servico;
    std::optional<TCouvertCaixa> couvert;
    std::vector<TResumoCaixa> produtos, perdas, cancelamentos;
    std::vector<TFormaCaixa> abatimentos, recebimentos;
    std::vector<TUsuarioCaixa> usuarios;  // ordered by tipo, usuario
    std::vector<TVendaExcluida> excluidas;
};

// Reads everything the report shows of register `numero` (through DM).
TDadosFechamento LeDadosFechamento(int numero);

// The report's lines. With `paraImpressora` every database text goes through
// BlocoLiteral (its angle brackets made harmless, wrapped in <ignorar_tags>);
// widths count the visible characters only.
std::vector<std::string> TextoFechamento(const TDadosFechamento& dados, bool paraImpressora);

// "Caixa_000012-31122024-235958.txt"
std::string NomeArquivoFechamento(int numero, TDateTime momento);

// The report of register `numero` as plain text to be read (e-mail): the
// file's layout without the printer's tags, paper feed and cut; UTF-8, lines
// ending in CR LF.
std::string TextoSimplesFechamento(int numero);

// Writes the report of register `numero` to its file, then prints it
// (impcaixa "S") or opens the file (impcaixa "N"; where nothing can open it
// the user is told where it is). A printer failure is shown once as an error;
// the file is written before any printing.
// A failing query raises to the caller. Returns 1.
int FechamentoCaixa(int numero, const std::string& impcaixa);

// The printer the report is printed on: set up from the cashier printer row,
// then activated, given the text once per copy, and deactivated. Replaceable
// so a test can see what would be printed.
class TImpressoraFechamento {
public:
    virtual ~TImpressoraFechamento() = default;
    // False when the set-up failed.
    virtual bool Configura(const TImpressoraCaixa& impressora) = 0;
    virtual void Ativar() = 0;
    virtual void Imprimir(const std::string& texto) = 0;
    virtual void Desativar() = 0;
};
using TCriaImpressoraFechamento = std::function<std::unique_ptr<TImpressoraFechamento>()>;

// Replaces the printer maker and returns the previous one; an empty maker
// puts back the default (a TFiscPosPrinter set up by ConfiguraImpressora).
TCriaImpressoraFechamento DefineImpressoraFechamento(TCriaImpressoraFechamento cria);

// The pause between the last copy and the printer's deactivation (1,500 ms,
// the time a printer takes to print what it was sent): sets it and returns
// the previous one. A test whose printer is a file or a peer that has
// everything once it was sent sets it to 0.
std::chrono::milliseconds DefinePausaImpressaoFechamento(std::chrono::milliseconds pausa);


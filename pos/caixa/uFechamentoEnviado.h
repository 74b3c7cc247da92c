#pragma once
// A closing of the register sent to the server. Its report is written and
// printed before its commit, so a commit whose answer is lost is settled by
// the database layer (TDbTransaction): found stored, the closing is done and
// told so without a second report; not stored, the server is asked what it
// holds of the register (another terminal may have closed it); out of
// reach, the closing stays in doubt and the handler guard tells it, with the
// texts given here, at the first action once the server answers.
#include <string>

class TDbConnection;
class TDbTransaction;

// What the server holds of the register a closing was sent for.
struct TSituacaoFechamento {
    enum class TQual {
        DeOutro,  // closed by another terminal's closing
        Aberto,   // still open: this closing was not stored
    };
    TQual Qual = TQual::Aberto;
    // What the cashier is told of a register closed by another terminal.
    std::string Aviso;
};

class TFechamentoEnviado {
public:
    TFechamentoEnviado(TDbConnection& banco, TDbTransaction& transacao) : banco_(banco), transacao_(transacao) {}

    // The closing of the register `caixa` is being sent in the transaction:
    // what the cashier is told if its commit's answer is lost is given to
    // its unit of work.
    void Envia(int caixa);
    int Caixa() const { return caixa_; }
    // Told when the server held this closing although its answer was lost.
    std::string AvisoGravado() const;
    // Told when it did not.
    std::string AvisoNaoGravado() const;
    // What the server holds of the register now; a connection lost raises.
    TSituacaoFechamento Confere();

private:
    TDbConnection& banco_;
    TDbTransaction& transacao_;
    int caixa_ = 0;
};

#pragma once
// A closing of the register sent to the server. Its report is written and
// printed before its commit, so a commit whose answer is lost (the
// connection broke, perhaps after the server committed it) leaves the
// closing in doubt: the server is asked what it holds of the register, at
// once and, while it is out of reach, again at the next ask, until it
// answers; the answer is told as the closing would have told it, once.
#include <exception>
#include <optional>
#include <string>

#include "pos/core/uRespostaPerdida.h"

class TDbConnection;
class TDbTransaction;

// What the server holds of the register a closing was sent for.
struct TSituacaoFechamento {
    enum class TQual {
        Desta,    // closed by this closing
        DeOutro,  // closed by another terminal's closing
        Aberto,   // still open: this closing was not stored
    };
    TQual Qual = TQual::Aberto;
    // What the cashier is told of a closed register.
    std::string Aviso;
};

class TFechamentoEnviado {
public:
    TFechamentoEnviado(TDbConnection& banco, TDbTransaction& transacao) : banco_(banco), transacao_(transacao) {}

    // The closing of the register `caixa` at `fechadoEm` ("dd/mm/yyyy às
    // hh:mm:ss", as the closing writes it; empty before it is written) is
    // being sent.
    void Envia(int caixa, const std::string& fechadoEm);
    int Caixa() const { return caixa_; }
    // Its attempt failed with `e`, and is undone: the loss as the cashier is
    // told it when the connection was lost (the closing is in doubt then);
    // nothing for another failure.
    std::optional<std::string> Falhou(const std::exception& e) { return envio_.Falhou(transacao_, e); }
    bool EmDuvida() const { return envio_.EmDuvida(); }
    // What the server holds of the register now; a connection lost again
    // raises. A closing in doubt is settled by the answer.
    TSituacaoFechamento Confere();

private:
    // "dd/mm/yyyy às hh:mm:ss" of the register's closing as the server holds
    // it committed; nothing while the register is open.
    std::optional<std::string> FechadoEm();

    TDbConnection& banco_;
    TDbTransaction& transacao_;
    int caixa_ = 0;
    std::string enviadoEm_;
    TRespostaPerdida envio_;
};

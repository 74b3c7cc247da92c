/*
 * Holds the number of the register whose closing is being committed, and gives the transaction's
 * unit of work the two texts shown when the commit's answer is lost. Envia must run before that
 * commit so the texts name the right register. Confere asks the server whether the register is
 * already closed ('F'). If it is, Confere returns DeOutro with a notice naming the closing's date
 * and time; otherwise it returns the default, Aberto.
 */
#include "pos/caixa/uFechamentoEnviado.h"

#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"

void TFechamentoEnviado::Envia(int caixa) {
    caixa_ = caixa;
    transacao_.DescribeUnit(AvisoGravado(), AvisoNaoGravado());
}

std::string TFechamentoEnviado::AvisoGravado() const {
    return "Caixa Fechado com sucesso! A conexão caiu depois de o servidor gravar o fechamento do caixa " +
           std::to_string(caixa_) + "; o relatório do fechamento já tinha sido emitido e não foi emitido de novo.";
}

std::string TFechamentoEnviado::AvisoNaoGravado() const {
    return "Erro ao fechar o caixa. O fechamento do caixa " + std::to_string(caixa_) +
           " não foi gravado: o caixa continua aberto; feche-o de novo.";
}

TSituacaoFechamento TFechamentoEnviado::Confere() {
    TDbQuery q(banco_, &transacao_);
    q.SetSQL("select datafechamento, horafechamento from caixa where codigo = :codigo and sit = 'F'");
    q.ParamByName("codigo").SetInteger(caixa_);
    q.Open();
    TSituacaoFechamento situacao;
    if (!q.IsEmpty()) {
        situacao.Qual = TSituacaoFechamento::TQual::DeOutro;
        situacao.Aviso = "O caixa " + std::to_string(caixa_) + " foi fechado por outro terminal em " +
                         FormatBR::Data(q.FieldByName("datafechamento").AsDateTime()) + " às " +
                         FormatBR::Hora(q.FieldByName("horafechamento").AsDateTime()) +
                         "; o fechamento deste terminal não foi gravado.";
    }
    q.Close();
    // The read is committed while the transaction is kept open for later work.
    transacao_.CommitRetaining();
    return situacao;
}

#include "pos/caixa/uFechamentoEnviado.h"

#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"

void TFechamentoEnviado::Envia(int caixa, const std::string& fechadoEm) {
    caixa_ = caixa;
    enviadoEm_ = fechadoEm;
}

TSituacaoFechamento TFechamentoEnviado::Confere() {
    const std::optional<std::string> fechadoEm = FechadoEm();
    // Only a closing in doubt can be the one the server holds.
    const bool emDuvida = envio_.EmDuvida();
    envio_.Resolvida();
    const std::string caixa = std::to_string(caixa_);
    if (!fechadoEm) return {TSituacaoFechamento::TQual::Aberto, {}};
    if (emDuvida && *fechadoEm == enviadoEm_)
        return {TSituacaoFechamento::TQual::Desta,
                "Caixa Fechado com sucesso! A conexão caiu depois de o servidor gravar o fechamento do caixa " + caixa +
                    "; o relatório do fechamento já tinha sido emitido e não foi emitido de novo."};
    return {TSituacaoFechamento::TQual::DeOutro, "O caixa " + caixa + " foi fechado por outro terminal em " +
                                                     *fechadoEm + "; o fechamento deste terminal não foi gravado."};
}

std::optional<std::string> TFechamentoEnviado::FechadoEm() {
    std::optional<std::string> fechadoEm;
    TDbQuery q(banco_, &transacao_);
    q.SetSQL("select datafechamento, horafechamento from caixa where codigo = :codigo and sit = 'F'");
    q.ParamByName("codigo").SetInteger(caixa_);
    q.Open();
    if (!q.IsEmpty())
        fechadoEm = FormatBR::Data(q.FieldByName("datafechamento").AsDateTime()) + " às " +
                    FormatBR::Hora(q.FieldByName("horafechamento").AsDateTime());
    q.Close();
    transacao_.CommitRetaining();
    return fechadoEm;
}

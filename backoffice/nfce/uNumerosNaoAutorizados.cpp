/*
 * Reads the numbers drawn and never authorised, merges consecutive ones into ranges, and turns the
 * ranges into the text shown on the NFC-e screen. A disabled range is deleted through
 * TGravacaoUnica. TBaixaInutilizados keeps the range and its protocol in pendente_ until the
 * delete is written, so Baixa and a later Pendente share that state; Grava clears it only once the
 * write returns.
 */
#include "backoffice/nfce/uNumerosNaoAutorizados.h"

#include "platform/db/DbQuery.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/udm.h"

std::vector<TFaixaNaoAutorizada> NumerosNaoAutorizados(TDM& dm) {
    TDbQuery q(dm.Banco, &dm.transacao);
    q.SetSQL("select modelo, ambiente, serie, numero from nfce_nao_autorizadas "
             "order by modelo, ambiente, serie, numero");
    q.Open();
    std::vector<TFaixaNaoAutorizada> faixas;
    for (; !q.Eof(); q.Next()) {
        const TFaixaNaoAutorizada n{q.FieldByName("MODELO").AsInteger(), q.FieldByName("SERIE").AsInteger(),
                                    q.FieldByName("AMBIENTE").AsInteger(), q.FieldByName("NUMERO").AsInteger(),
                                    q.FieldByName("NUMERO").AsInteger()};
        // Rows arrive grouped and ascending, so a number one past the last range's end extends
        // that range: 1, 5, 6, 7 of one series give [1,1] and [5,7]. A repeated number starts a
        // range of its own.
        if (!faixas.empty()) {
            TFaixaNaoAutorizada& ultima = faixas.back();
            if (ultima.modelo == n.modelo && ultima.serie == n.serie && ultima.ambiente == n.ambiente &&
                ultima.final + 1 == n.inicial) {
                ultima.final = n.final;
                continue;
            }
        }
        faixas.push_back(n);
    }
    return faixas;
}

std::string TextoNaoAutorizados(const std::vector<TFaixaNaoAutorizada>& faixas) {
    std::string texto;
    const TFaixaNaoAutorizada* grupo = nullptr;
    // grupo points at the first range of the current model, series and environment. A change in
    // any of them closes the group with "; " and writes a new heading.
    for (const TFaixaNaoAutorizada& f : faixas) {
        const bool mesmoGrupo =
            grupo && grupo->modelo == f.modelo && grupo->serie == f.serie && grupo->ambiente == f.ambiente;
        if (!mesmoGrupo) {
            if (grupo) texto += "; ";
            texto += "modelo " + std::to_string(f.modelo) + ", série " + std::to_string(f.serie) +
                     (f.ambiente == 2 ? " (homologação)" : "") + ": ";
            grupo = &f;
        } else {
            texto += ", ";
        }
        texto += std::to_string(f.inicial);
        if (f.final != f.inicial) texto += " a " + std::to_string(f.final);
    }
    return texto;
}

namespace {

std::string Numeros(const TFaixaNaoAutorizada& f) {
    return f.inicial == f.final ? "do número " + std::to_string(f.inicial)
                                : "dos números " + std::to_string(f.inicial) + " a " + std::to_string(f.final);
}

} // namespace

void TBaixaInutilizados::Baixa(const TFaixaNaoAutorizada& inutilizada, const std::string& protocolo) {
    pendente_ = inutilizada;
    protocolo_ = protocolo;
    try {
        Grava();
    } catch (const EGravacaoPerdida& e) {
        // Only a lost connection is shown and swallowed here. Any other failure leaves Grava
        // before its reset and propagates, with the range still pending.
        Dialogs().ShowTyped(MessageType::Error, e.Message());
    }
}

bool TBaixaInutilizados::Pendente() {
    if (!pendente_) return false;
    // Taken before Grava, which clears pendente_.
    const std::string numeros = Numeros(*pendente_);
    if (Grava() == TGravacao::Gravada)
        Dialogs().ShowMessage("A inutilização " + numeros + " (protocolo " + protocolo_ +
                              ") foi gravada: eles não constam mais como não autorizados. Nada foi enviado à "
                              "SEFAZ.");
    // Returns true whenever a disablement waited, even when the result was not Gravada and the
    // user was told nothing.
    return true;
}

TGravacao TBaixaInutilizados::Grava() {
    const TFaixaNaoAutorizada f = *pendente_;
    const TGravacaoDe baixa = TGravacaoDe::Registro("A inutilização " + Numeros(f) + " (protocolo " + protocolo_ + ")", true,
                            "A SEFAZ já a aceitou: ela será gravada ao usar \"Inutilizar Numeração\" de novo, sem "
                            "novo pedido à SEFAZ.");
    const TGravacao feita = gravacao_.Grava(dm_.transacao, baixa, [&] {
        TDbQuery q(dm_.Banco, &dm_.transacao);
        // Inclusive of both ends, so the whole range goes in one statement; running it again
        // deletes nothing more.
        q.SetSQL("delete from nfce_nao_autorizadas where modelo = :modelo and serie = :serie and ambiente = :ambiente "
                 "and numero between :inicial and :final");
        q.ParamByName("modelo").SetInteger(f.modelo);
        q.ParamByName("serie").SetInteger(f.serie);
        q.ParamByName("ambiente").SetInteger(f.ambiente);
        q.ParamByName("inicial").SetInteger(f.inicial);
        q.ParamByName("final").SetInteger(f.final);
        q.ExecSQL();
        gravacao_.Confirma(dm_.transacao);
    });
    // Skipped when Grava throws, so the range and protocol stay for the next Pendente.
    pendente_.reset();
    return feita;
}

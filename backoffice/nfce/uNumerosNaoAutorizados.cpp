#include "backoffice/nfce/uNumerosNaoAutorizados.h"

#include "platform/db/DbQuery.h"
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

void BaixaInutilizados(TDM& dm, const TFaixaNaoAutorizada& inutilizada) {
    TDbQuery q(dm.Banco, &dm.transacao);
    q.SetSQL("delete from nfce_nao_autorizadas where modelo = :modelo and serie = :serie and ambiente = :ambiente "
             "and numero between :inicial and :final");
    q.ParamByName("modelo").SetInteger(inutilizada.modelo);
    q.ParamByName("serie").SetInteger(inutilizada.serie);
    q.ParamByName("ambiente").SetInteger(inutilizada.ambiente);
    q.ParamByName("inicial").SetInteger(inutilizada.inicial);
    q.ParamByName("final").SetInteger(inutilizada.final);
    q.ExecSQL();
    dm.transacao.CommitRetaining();
}

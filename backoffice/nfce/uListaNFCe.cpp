/*
 * Opens the NFC-e list query for a date range, with an optional status filter. Also picks a row
 * colour by status and rereads one NFCE row into a TLinhaNFCe.
 */
#include "backoffice/nfce/uListaNFCe.h"

#include "platform/Exception.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbQuery.h"

void AbreListaNFCe(TDbDataSet& lista, const std::string& sqlBase, TDateTime ini, TDateTime fim,
                   const std::string& status) {
    std::string texto = sqlBase;
    if (!status.empty()) {
        // The condition is inserted before the last " order by " and joined with "and", so the
        // base SELECT needs that ordering with a where clause before it; a base without the
        // ordering raises.
        const size_t ordem = texto.rfind(" order by ");
        if (ordem == std::string::npos) throw Exception("Consulta de NFC-e sem ordenação");
        texto.insert(ordem, " and n.status = :status");
    }
    // With the text unchanged the query is only closed, so Open runs it again with the new dates
    // and status.
    if (lista.SQL() != texto)
        lista.SetSQL(texto);
    else
        lista.Close();
    if (!status.empty()) lista.ParamByName("status").SetString(status);
    lista.ParamByName("dtini").SetDate(ini);
    lista.ParamByName("dtfim").SetDate(fim);
    lista.Open();
}

QColor CorDaNFCe(const std::string& status) {
    if (status == "R") return QColor(Qt::white);
    if (status == "A") return QColor(173, 241, 216);
    if (status == "N") return QColor(253, 172, 186);
    return QColor(255, 255, 0);
}

std::optional<TLinhaNFCe> LeLinhaNFCe(TDbConnection& banco, TDbTransaction& transacao, int codigo) {
    TDbQuery q(banco, &transacao);
    q.SetSQL("select status, chave, xml, emitida_utc, data + hora as emitida from nfce where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    TLinhaNFCe linha{q.FieldByName("STATUS").AsString(), q.FieldByName("CHAVE").AsString(),
                     q.FieldByName("XML").AsString(), std::nullopt, q.FieldByName("EMITIDA").AsDateTime()};
    // A null EMITIDA_UTC leaves EmitidaUTC empty; Emitida is the sum of DATA and HORA.
    if (!q.FieldByName("EMITIDA_UTC").IsNull()) linha.EmitidaUTC = q.FieldByName("EMITIDA_UTC").AsDateTime();
    return linha;
}

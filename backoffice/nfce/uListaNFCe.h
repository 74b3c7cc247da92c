#pragma once
// What the NFC-e management and the NFC-e files screens share: the list of
// a period on the data module's list query (optionally of one status), the
// colour of a row by its status (the date pickers come from CampoData), and
// a row read again before it is acted on.
#include <QColor>

#include <optional>
#include <string>

#include "platform/DateTime.h"
#include "platform/ui/CampoData.h"

class TDbConnection;
class TDbDataSet;
class TDbTransaction;

// Opens the list query on the list SELECT `sqlBase` for the days from `ini`
// to `fim`; with `status`, only the rows of that status (the condition goes
// before the ordering, bound). The query keeps that text until it is given
// another: whoever filters by status gives the base back when done.
void AbreListaNFCe(TDbDataSet& lista, const std::string& sqlBase, TDateTime ini, TDateTime fim,
                   const std::string& status = "");

// 'R' white, 'A' light green, 'N' light pink, any other status yellow.
QColor CorDaNFCe(const std::string& status);


// A row of NFCE as the database holds it now: another terminal may have
// sent, cancelled or deleted it since the list was read.
struct TLinhaNFCe {
    std::string Status;
    std::string Chave;
    std::string Xml;
    // The emission of its document: the instant, in UTC (none on a row of an
    // older version), and the wall time of the terminal that issued it.
    std::optional<TDateTime> EmitidaUTC;
    TDateTime Emitida;
};
// None when the row is gone.
std::optional<TLinhaNFCe> LeLinhaNFCe(TDbConnection& banco, TDbTransaction& transacao, int codigo);

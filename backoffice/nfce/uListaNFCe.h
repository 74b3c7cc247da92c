#pragma once
// What the NFC-e management and the NFC-e files screens share: the list of
// a period on the data module's list query (optionally of one status), the
// colour of a row by its status (the date pickers come from CampoData).
#include <QColor>

#include <string>

#include "platform/DateTime.h"
#include "platform/ui/CampoData.h"

class TDbDataSet;

// Opens the list query on the list SELECT `sqlBase` for the days from `ini`
// to `fim`; with `status`, only the rows of that status (the condition goes
// before the ordering, bound). The query keeps that text until it is given
// another: whoever filters by status gives the base back when done.
void AbreListaNFCe(TDbDataSet& lista, const std::string& sqlBase, TDateTime ini, TDateTime fim,
                   const std::string& status = "");

// 'R' white, 'A' light green, 'N' light pink, any other status yellow.
QColor CorDaNFCe(const std::string& status);


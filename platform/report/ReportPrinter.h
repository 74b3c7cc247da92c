#pragma once
// Printing prepared pages: on a given QPrinter, or on a printer by name
// (a CUPS queue) with a number of copies, one-sided.
#include <string>

#include "platform/report/ReportDocument.h"

class QPrinter;

class TReportPrinter {
public:
    static void Imprime(const TReportDocument& doc, QPrinter& impressora);
    // An empty or unknown name prints on the default printer; raises
    // Exception when there is no printer to print on.
    static void Imprime(const TReportDocument& doc, const std::string& impressora, int copias);
};

#pragma once
// Draws prepared pages with QPainter: on a PDF writer, a printer or the
// preview. The device gets the document's page size with no margins (the
// report's margins are already in the positions).
#include "platform/report/ReportDocument.h"

class QPagedPaintDevice;
class QPainter;

class TReportPainter {
public:
    static void AjustaPagina(const TReportDocument& doc, QPagedPaintDevice& dispositivo);
    // Every page; raises Exception when the device cannot be painted on.
    static void Pinta(const TReportDocument& doc, QPagedPaintDevice& dispositivo);
    static void PintaPagina(const TReportDocument& doc, size_t pagina, QPainter& p, double pxPorMm);
};

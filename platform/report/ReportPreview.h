#pragma once
// The preview window of prepared pages: Qt's print preview (zoom, pages,
// print) with an "Exportar" menu of the export filters. Modal.
#include "platform/report/ReportDocument.h"

class QWidget;

class TReportPreview {
public:
    static void Mostra(const TReportDocument& doc, QWidget* pai = nullptr);
};

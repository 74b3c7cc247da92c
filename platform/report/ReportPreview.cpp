/*
 * Shows prepared pages in Qt's print preview dialog, run modally inside Mostra. A high-resolution
 * QPrinter is sized to the document. The dialog's paintRequested repaints through TReportPainter.
 * An Exportar button listing every export filter is added to the dialog's toolbar, and the window
 * opens maximised at real size. The lambdas hold doc by reference and run only while exec() runs
 * inside Mostra.
 */
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

#include "platform/Exception.h"
#include "platform/report/ReportExportFilter.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/Dialogs.h"

namespace {

void Exporta(const TReportDocument& doc, const TReportExportFilter& filtro, QWidget* pai) {
    QString arquivo = QFileDialog::getSaveFileName(
        pai, QString::fromStdString(filtro.Nome()), QString(),
        QString::fromStdString(filtro.Nome() + " (*." + filtro.Extensao() + ")"));
    // A cancelled dialog returns an empty name, and nothing is exported.
    if (arquivo.isEmpty()) return;
    try {
        // Only Exception is caught and shown as an error message; other exceptions propagate.
        filtro.Salva(doc, filtro.ComExtensao(arquivo.toStdString()));
    } catch (const Exception& e) {
        Dialogs().ShowTyped(MessageType::Error, e.Message());
    }
}

void MenuExportar(QPrintPreviewDialog& dialogo, const TReportDocument& doc) {
    // The export button goes on the first toolbar found; without a toolbar there is no export
    // menu.
    QToolBar* barra = dialogo.findChild<QToolBar*>();
    if (!barra) return;
    // Parented to the dialog, the menu is destroyed with it.
    auto* menu = new QMenu(&dialogo);
    for (const auto& f : TReportExportFilter::Filtros()) {
        const TReportExportFilter* filtro = f.get();
        QObject::connect(menu->addAction(QString::fromStdString(f->Nome())), &QAction::triggered, &dialogo,
                         [&doc, filtro, &dialogo] { Exporta(doc, *filtro, &dialogo); });
    }
    auto* botao = new QToolButton(barra);
    botao->setText("Exportar");
    botao->setMenu(menu);
    botao->setPopupMode(QToolButton::InstantPopup);
    barra->addSeparator();
    barra->addWidget(botao);
}

// Readable at once: the whole screen, the page at its real size (the
// dialog's own choice, the whole page fitted in a small window, shrinks a
// long report to a fifth). Its fitting buttons are released, as when the
// user picks a zoom.
void AbreLegivel(QPrintPreviewDialog& dialogo) {
    dialogo.setWindowState(dialogo.windowState() | Qt::WindowMaximized);
    if (auto* previa = dialogo.findChild<QPrintPreviewWidget*>()) previa->setZoomFactor(1.0);
    // Actions are found by the object names the preview dialog gives them; missing ones are simply
    // not matched.
    for (QAction* a : dialogo.findChildren<QAction*>()) {
        if (a->objectName() != "fitWidthAction" && a->objectName() != "fitPageAction") continue;
        QActionGroup* grupo = a->actionGroup();
        // An exclusive group does not let its checked action be unchecked. Exclusion is therefore
        // turned off around setChecked(false) and restored afterwards.
        if (grupo) grupo->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        a->setChecked(false);
        if (grupo) grupo->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
}

} // namespace

void TReportPreview::Mostra(const TReportDocument& doc, QWidget* pai) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(QString::fromStdString(doc.Titulo));
    TReportPainter::AjustaPagina(doc, impressora);
    QPrintPreviewDialog dialogo(&impressora, pai);
    dialogo.setWindowTitle(QString::fromStdString(doc.Titulo.empty() ? "Visualização" : doc.Titulo));
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo, [&doc](QPrinter* p) {
        // The page layout is applied again on each paint request, to whichever printer the dialog
        // passes.
        TReportPainter::AjustaPagina(doc, *p);
        TReportPainter::Pinta(doc, *p);
    });
    MenuExportar(dialogo, doc);
    AbreLegivel(dialogo);
    dialogo.exec();
}

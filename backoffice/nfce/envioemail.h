#pragma once
// The XML files of the NFC-e documents of a period handed on, typically to
// the company's accountant: listed by period and status ("Todas",
// "Autorizadas", "Canceladas"), gathered (all rows or the selected ones)
// into an attachment list, then e-mailed through the bulk e-mail account of
// the settings row (configuracao MAIL_*), packed into a ZIP archive, copied
// into a folder, or turned into DANFE PDFs in a folder. A file missing on
// disk is never skipped in silence: each action names it.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbMemTable.h"
#include "pos/core/uFormulario.h"

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDM;
class TGradeDados;

class Tfenvioemail : public TFormulario<QDialog> {
    Q_OBJECT
public:
    Tfenvioemail(TDM& dm, QWidget* dono);
    ~Tfenvioemail() override;

    void FormShow() override;
    void FormClose() override;

    void btfiltrarClick();
    void BitBtn3Click();  // gather all
    void BitBtn4Click();  // gather the selected rows
    void BitBtn1Click();  // send
    void BitBtn6Click();  // ZIP
    void BitBtn7Click();  // copy
    void Button1Click();  // PDF

    // The file chooser of the ZIP action (initial name given) and the folder
    // chooser of the copy and PDF actions; nullopt when cancelled.
    std::function<std::optional<std::string>(const std::string& inicial)> EscolheArquivo;
    std::function<std::optional<std::string>()> EscolhePasta;

    // The attachment list: one full path per row (field ARQUIVO).
    TDbMemTable tbanexos;
    std::vector<std::string> Anexos();

    QTabWidget* paginas;
    QButtonGroup* filtro;  // 0 Todas, 1 Autorizadas, 2 Canceladas
    QDateEdit* edataini;
    QDateEdit* edatafim;
    TGradeDados* grade;
    QLabel* statusConsulta;
    QLineEdit* Edit1;
    QLineEdit* EdtEmail;
    QLineEdit* EdtAssunto;
    QPlainTextEdit* Mensagem;
    TGradeDados* gradeAnexos;
    QLabel* statusAnexos;

private:
    void MontaTela();
    QWidget* PaginaConsulta();
    QWidget* PaginaEnvio();
    void Junta(const std::vector<int>& registros);
    void MostraAnexos();
    void Envia();
    void Zipa();
    void Copia();
    void GeraPdfs();
    void AcrescentaAoTexto(const std::string& linha);
    std::string Abertura() const;

    TDM& dm_;
    std::string sqlBase_;
};

#pragma once
// NFC-e management: the NFC-e documents of a period, coloured by status and
// sorted by a click on a column title, and what can be done with the one
// under the cursor: send an off-line one again, cancel an authorised one
// (within 30 minutes of its emission instant, whatever the zone of the
// terminal that issued it and of this one, with a reason), consult it at the tax
// authority (a draft left without an answer is resolved there, and an
// off-line one is asked by every key it sent, as sending it again asks
// them), queue a paper copy for the print-server program and e-mail it with
// its DANFE.
// Numbers drawn for documents never authorised are named for disablement.
// Works on the data module's list query qconsNFCe and fiscal component.
#include <QDialog>

#include <functional>
#include <string>

#include "pos/core/uGravacaoUnica.h"
#include "platform/DateTime.h"
#include "pos/core/uFormulario.h"

class QDateEdit;
class QLabel;
class QPushButton;
class TDM;
class TGradeDados;

class TfPesqNFCe : public TFormulario<QDialog> {
    Q_OBJECT
public:
    TfPesqNFCe(TDM& dm, QWidget* dono);

    void FormShow() override;
    void FormClose() override;

    void btnlocalizarClick();
    void btnEnviarClick();
    void btnCancelarClick();
    void btnPrintClick();
    void btnConsultaClick();
    void AdvGlowButton1Click();

    // True when an NFC-e emitted at the instant `emissao` may still be
    // cancelled at the instant `agora` (both in UTC): at most 30 minutes of
    // elapsed time have passed, whatever the calendar day.
    static bool DentroDoPrazoDeCancelamento(TDateTime emissao, TDateTime agora);

    // The clock of the cancellation rule: this machine's, in its zone.
    std::function<TDateTime()> Agora = [] { return Now(); };

    QDateEdit* dataini;
    QDateEdit* datafim;
    QPushButton* btnlocalizar;
    QPushButton* btnEnviar;
    QPushButton* btnCancelar;
    QPushButton* btnPrint;
    QPushButton* btnConsulta;
    QPushButton* AdvGlowButton1;
    TGradeDados* gridNFCe;
    QLabel* pnlTotalReg;
    QLabel* lblNaoAutorizadas;  // numbers drawn and never authorised, to disable

private:
    void MontaTela();
    void Localiza();
    void MostraNaoAutorizadas();
    std::string Campo(const char* nome) const;
    int Codigo() const;
    bool Configura();
    void Cancela();
    void EnviaCancelamento(int codigo, int lote, const std::string& xml, const std::string& motivo);
    void GuardaCancelamento(int codigo, const std::string& xmlNota, const std::string& chave);
    void GravaCancelamento(int codigo, const std::string& protocolo);
    bool ConfereCancelamentoPerdido(int codigo);
    void Consulta();
    void RefazEvento(const std::string& xmlNota, const std::string& chave);
    void MostraDeNovo();
    // Runs `acao`, then shows the list again as the database holds it, also
    // when it fails.
    void MostraDepois(const std::function<void()>& acao);
    void ConsultaRascunho(int codigo);
    void ConsultaOffLine(int codigo);
    void EnfileiraImpressao(const std::string& xml);
    void EnviaEmail();
    void GeraPdf(const std::string& xml);

    TDM& dm_;
    TGravacaoUnica impressao_;     // the last print request queued
    TGravacaoUnica cancelamento_;  // the last cancellation written
};

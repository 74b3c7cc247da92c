/*
 * Handlers of the settings form. File and folder pickers write into the row's edits, and the city
 * lookup writes three of the row's fields. Two small handlers show or hide controls and keep the
 * loyalty flag. Another shows this machine's address on the mobile tab, and an event filter turns
 * Enter into a move to the next control. The fiscal buttons hand the work to funcoesfiscais and
 * show the lines it returns only when it returns some.
 */
#include "backoffice/config/cadConfiguracao.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>


#include "backoffice/cadastros/uCadastroBase.h"
#include "backoffice/config/USeleCertificado.h"
#include "backoffice/config/uFuncoesFiscais.h"
#include "backoffice/config/uStatusResposta.h"
#include "backoffice/pesquisas/uPesquisaCidades.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EscCancela.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "pos/core/uFalhas.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// The machine's first IPv4 address that is not the loopback's; empty when none.
std::string IPLocal() {
    // getifaddrs allocates a linked list that freeifaddrs must release; when the call fails
    // nothing was allocated, so the function returns at once.
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return {};
    std::string ip;
    for (ifaddrs* i = lista; i && ip.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        // ntohl puts the address in host order, so shifting by 24 leaves the first octet, and
        // every 127.x.x.x address is skipped.
        if ((ntohl(a->sin_addr.s_addr) >> 24) == 127) continue;
        char texto[INET_ADDRSTRLEN] = {};
        // If inet_ntop fails, ip stays empty and the loop goes on to the next interface.
        if (inet_ntop(AF_INET, &a->sin_addr, texto, sizeof texto)) ip = texto;
    }
    freeifaddrs(lista);
    return ip;
}

} // namespace

// ---- pickers

void TfcadConfiguracao::btn1Click() {
    // The database path is a rota.ini key and Gravar saves it, so the picker opens only while the
    // row is in Edit.
    if (dm_.qConfig.State() != TDataSetState::Edit) return;
    const QString arquivo = QFileDialog::getOpenFileName(this, "Procurando Banco de Dados", edtBanco->text(),
                                                         "Firebird (*.fdb *.gdb)");
    if (!arquivo.isEmpty()) edtBanco->setText(arquivo);
}

void TfcadConfiguracao::btDirClick(QLineEdit* edit) {
    // An empty edit starts the browsing in the program's folder, dm_.vcam.
    const QString inicio = edit->text().isEmpty() ? QString::fromStdString(dm_.vcam) : edit->text();
    const QString pasta = QFileDialog::getExistingDirectory(this, "Selecione a pasta", inicio);
    // Cancelling the dialog leaves the edit as it was.
    if (pasta.isEmpty()) return;
    // There is no state check here, unlike btn1Click: ds1StateChange enables the btDir buttons
    // only while the row is being edited.
    ExecutaComGuarda([this, edit, pasta] {
        edit->setText(pasta);
        ds1->Grava();
    });
}

void TfcadConfiguracao::btDir8Click() {
    const QString arquivo =
        QFileDialog::getOpenFileName(this, "Selecione o Logo", QString::fromStdString(dm_.vcam),
                                     "Arquivos BMP (*.bmp);;Todos os Arquivos (*)");
    if (arquivo.isEmpty()) return;
    ExecutaComGuarda([this, arquivo] {
        edtLogo->setText(arquivo);
        ds1->Grava();
    });
}

// The city lookup; the city picked goes into the row's city, state and
// municipality code (the issuer's municipality on the NFC-e), so the three
// never disagree.
void TfcadConfiguracao::sb_cidadesClick() {
    TfPesqCidades pesquisa(this);
    pesquisa.exec();
    const std::optional<TCidadeEscolhida>& cidade = pesquisa.Resultado();
    if (!cidade) return;
    // The reference to cidade stays valid because pesquisa lives until the function returns.
    ExecutaComGuarda([this, &cidade] {
        dm_.qConfig.FieldByName("CIDADE").SetString(cidade->Nome);
        dm_.qConfig.FieldByName("UF").SetString(cidade->UF);
        dm_.qConfig.FieldByName("CODCIDADE").SetString(cidade->IBGE);
    });
}

// ---- other handlers

void TfcadConfiguracao::cbMEIClick() { grpCRT->setVisible(!cbMEI->isChecked()); }

// Entering the MEI tab applies the checkbox again, so the tax-regime group is hidden whenever MEI
// is checked.
void TfcadConfiguracao::TabSheet1Enter() { cbMEIClick(); }

// The flag is kept as "S" or "N". GravaRota writes it to FIDELIDADE/ATIVO and Gravar copies it to
// dm_.rota.vFidelidade.
void TfcadConfiguracao::cbFidelidadeClick() { vckFidelidade = cbFidelidade->isChecked() ? "S" : "N"; }

void TfcadConfiguracao::pgMobileShow() {
    const std::string ip = IPLocal();
    lblIP->setText(QString::fromStdString("IP: " + (ip.empty() ? std::string("sem rede") : ip)));
}

// Enter in an edit of the row moves to the next control.
bool TfcadConfiguracao::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // The main Return key and the keypad Enter both count, and returning true consumes the
        // event, so neither the edit nor the dialog receives it.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // Every other event goes on to QDialog's own filtering.
    return QDialog::eventFilter(objeto, evento);
}

// ---- fiscal buttons

void TfcadConfiguracao::Responde(const std::optional<std::vector<std::string>>& linhas) {
    // An empty optional means the operation was cancelled or stopped early, so nothing is shown.
    if (linhas) MostraResposta(*linhas, this);
}

void TfcadConfiguracao::btStatusClick() {
    ExecutaFiscal([this] { Responde(funcoesfiscais::StatusServico(dm_)); });
}

void TfcadConfiguracao::btValidadeClick() {
    ExecutaComGuarda([this] {
        Dialogs().ShowMessage(funcoesfiscais::DataValidade(dm_, dm_.qConfig.FieldByName("CERT_SERIE").AsString(),
                                                           dm_.qConfig.FieldByName("CERT_SENHA").AsString()));
    });
}

void TfcadConfiguracao::btcert1Click() {
    ExecutaComGuarda([this] {
        // The password used below is read from the row's CERT_SENHA field after the binding's
        // Grava, not from the masked edit.
        ds1->Grava();
        const auto lista = funcoesfiscais::CertificadosDaStore(dm_, dm_.qConfig.FieldByName("CERT_SENHA").AsString());
        // The picker still opens when only files that could not be opened were found, so those can
        // be listed.
        if (lista.Certificados.empty() && lista.NaoAbertos.empty()) {
            Dialogs().ShowMessage("Nenhum certificado encontrado na pasta Certificados que abra com a senha informada.");
            return;
        }
        TfrSelecionarCertificado janela(lista.Certificados, lista.NaoAbertos, this);
        // A cancelled picker or an empty serial keeps the serial the row already has.
        if (janela.exec() != QDialog::Accepted || janela.Serie().empty()) return;
        dm_.qConfig.FieldByName("CERT_SERIE").SetString(janela.Serie());
    });
}

void TfcadConfiguracao::btcert2Click() {
    ExecutaComGuarda([this] {
        ds1->Grava();
        dm_.NFCe.Configuracoes().Certificados().SetSenha(dm_.qConfig.FieldByName("CERT_SENHA").AsString());
        // The component's own selection runs with the row's password; an empty serial means none
        // was chosen.
        const std::string serie = dm_.NFCe.SSL().SelecionarCertificado();
        if (!serie.empty()) dm_.qConfig.FieldByName("CERT_SERIE").SetString(serie);
    });
}

void TfcadConfiguracao::btnInutilizarClick() {
    // baixa_ goes along so that an accepted disablement's numbers can be taken off the list.
    ExecutaFiscal([this] { Responde(funcoesfiscais::Inutilizar(dm_, baixa_)); });
}

void TfcadConfiguracao::JvTransparentButton1Click() {
    ExecutaFiscal([this] { Responde(funcoesfiscais::ConsultarPelaChave(dm_)); });
}

void TfcadConfiguracao::btnCancChaveClick() {
    ExecutaFiscal([this] { Responde(funcoesfiscais::CancelarPelaChave(dm_)); });
}

void TfcadConfiguracao::btnCancXMLClick() {
    ExecutaFiscal([this] {
        // The callback receives the folder to start in and returns nullopt on cancel, so the file
        // dialog stays in the form and funcoesfiscais gets only a path.
        Responde(funcoesfiscais::CancelarPeloXML(dm_, [this](const std::string& pasta) -> std::optional<std::string> {
            const QString arquivo = QFileDialog::getOpenFileName(
                this, "Selecione a NFE", QString::fromStdString(pasta),
                "Arquivos NFE (*-nfe.XML *-nfe.xml);;Arquivos XML (*.XML *.xml);;Todos os Arquivos (*)");
            if (arquivo.isEmpty()) return std::nullopt;
            return arquivo.toStdString();
        }));
    });
}

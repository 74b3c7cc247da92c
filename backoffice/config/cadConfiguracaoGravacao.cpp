#include "backoffice/config/cadConfiguracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ArquivoAtomico.h"
#include "backoffice/cadastros/uCadastroBase.h"
#include "backoffice/estoque/DownloadTabelaIBPT.h"
#include "pos/core/udmRegras.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/PortaRede.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextoDoCampo.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "printing/device/FiscDevice.h"
#include "printing/device/FiscDeviceRaw.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uServidorRest.h"
#include "pos/core/udm.h"
#include "pos/rest/uParDoApp.h"

namespace fs = std::filesystem;

namespace {

int PortaRDW(const QLineEdit* e) { return LePorta(TextoDoCampo(e), 8082, "Porta do servidor de comandas"); }

// rota.ini as it was before a save, to put back when the save fails.
class TCopiaArquivo {
public:
    explicit TCopiaArquivo(fs::path arquivo) : arquivo_(std::move(arquivo)) {
        existia_ = fs::exists(arquivo_);
        if (!existia_) return;
        if ((fs::status(arquivo_).permissions() & fs::perms::owner_write) == fs::perms::none)
            throw Exception("O arquivo " + arquivo_.filename().string() +
                            " está protegido contra gravação: as configurações não foram gravadas.");
        std::ifstream f(arquivo_, std::ios::binary);
        conteudo_.assign(std::istreambuf_iterator<char>(f), {});
        if (!f.good() && !f.eof()) throw Exception("Não foi possível ler " + arquivo_.string());
    }
    void Restaura() const noexcept {
        std::error_code erro;
        if (!existia_) {
            fs::remove(arquivo_, erro);
            return;
        }
        try {
            arquivo::GravarAtomico(arquivo_, conteudo_);
        } catch (const Exception&) {
            // the failure being undone is the one told
        }
    }

private:
    fs::path arquivo_;
    bool existia_ = false;
    std::string conteudo_;
};

} // namespace

// ---- display, editing, closing

void TfcadConfiguracao::LeRota() {
    const TIniFile ini(dm_.vcam + "rota.ini");
    edtBanco->setText(QString::fromStdString(ini.ReadString("CONEXAO", "BANCO", "")));
    edtServidor->setText(QString::fromStdString(ini.ReadString("CONEXAO", "SERVIDOR", "")));
    edtPorta->setText(QString::fromStdString(ini.ReadString("CONEXAO", "PORTA", "")));
    cbComportamento->setCurrentText(QString::fromStdString(ini.ReadString("CONEXAO", "MODULO", "")));
    ckImpLocal->setChecked(ini.ReadString("IMPRESSAO", "CAIXA", "") != "Servidor");
    ckVisualizar->setChecked(ini.ReadString("IMPRESSAO", "VISUALIZAR", "") == "S");
    swAbreRDW->setChecked(ini.ReadString("RDW", "Abre", "S") == "S");
    edtPortaRDW->setText(QString::number(ini.ReadInteger("RDW", "Porta", 8082)));
    LeParDoApp();
    cbImpressora->clear();
    cbImpressora->setCurrentText(QString::fromStdString(ini.ReadString("IMPRESSAO", "PRINTNOME", "")));
}

void TfcadConfiguracao::LeParDoApp() {
    const auto par = TParDoApp::Le(dm_.vcam + "rota.ini");
    edtUsuarioApp->setText(QString::fromStdString(par ? par->Usuario : ""));
    edtSenhaApp->setText(QString::fromStdString(par ? par->Senha : ""));
    btnMostrarSenhaApp->setEnabled(par.has_value());
    lblParApp->setText(par ? "Digite este usuário e esta senha nas configurações do app de cada aparelho dos garçons."
                           : "O usuário e a senha do app são gerados para esta instalação quando o servidor do app "
                             "(botão Server Comandas) é aberto neste terminal; o usuário e a senha de fábrica não "
                             "abrem o servidor.");
}

void TfcadConfiguracao::btnMostrarSenhaAppClick(bool mostra) {
    edtSenhaApp->setEchoMode(mostra ? QLineEdit::Normal : QLineEdit::Password);
    btnMostrarSenhaApp->setText(mostra ? "Ocultar" : "Mostrar");
    if (mostra) TParDoApp::MarcaVisto(dm_.vcam + "rota.ini");
}

void TfcadConfiguracao::FormShow() {
    ExecutaComGuarda([this] {
        LeRota();
        edtGrupo->setText(QString::number(dm_.rota.vGrupo));
        edtEmpresaFidelidade->setText(QString::number(dm_.rota.vEmpresa));
        vckFidelidade = dm_.rota.vFidelidade;
        cbFidelidade->setChecked(vckFidelidade == "S");
        if (!dm_.qFormasPagto.Active()) dm_.qFormasPagto.Open();
        if (!dm_.qConfig.Active()) dm_.qConfig.Open();
        CarregaImpressoras();
        cbMEIClick();
        pgPaginas->setCurrentWidget(TabCadastro);
        ds1StateChange();
    });
}

void TfcadConfiguracao::FormClose() {
    ExecutaComGuarda([this] {
        dm_.qConfig.Close();
        dm_.qFormasPagto.Close();
    });
}

void TfcadConfiguracao::AdvMetroButton1Click() { close(); }

// The printer list: the CUPS queues and the ports the device layer finds; its
// text stays the saved name, even of a printer no longer there.
void TfcadConfiguracao::CarregaImpressoras() {
    const QString atual = cbImpressora->currentText();
    std::vector<std::string> nomes;
    try {
        nomes = TFiscDeviceRaw::Filas();
    } catch (const std::exception&) {
        nomes.clear();  // no print server: the ports alone
    }
    try {
        TFiscDevice dispositivo;
        std::vector<std::string> portas;
        dispositivo.AcharPortas(portas);
        for (const std::string& p : portas)
            if (std::find(nomes.begin(), nomes.end(), p) == nomes.end()) nomes.push_back(p);
    } catch (const std::exception&) {
        // the queues alone
    }
    cbImpressora->clear();
    for (const std::string& n : nomes) cbImpressora->addItem(QString::fromStdString(n));
    cbImpressora->setCurrentText(atual);
}

void TfcadConfiguracao::ds1StateChange() {
    const TDataSetState estado = dm_.qConfig.State();
    const bool editando = estado == TDataSetState::Edit || estado == TDataSetState::Insert;
    btnEditar->setEnabled(!editando);
    for (QWidget* w : std::initializer_list<QWidget*>{advglwbtnbgravar, advglwbtnbcancelar, edtBanco, edtServidor,
                                                      edtPorta, sb_cidades, btcert1, btcert2})
        w->setEnabled(editando);
    for (QPushButton* b : btDir) b->setEnabled(editando);
    btValidade->setEnabled(!editando);
    btStatus->setEnabled(!editando);
}

void TfcadConfiguracao::btnEditarClick() {
    ExecutaComGuarda([this] {
        // The edit starts from the row as it is now: another terminal may
        // have saved since the form read it, and a value typed equal to a
        // stale one would not count as a change.
        dm_.qConfig.Close();
        dm_.qConfig.Open();
        dm_.qConfig.Edit();
    });
}

void TfcadConfiguracao::advglwbtnbcancelarClick() {
    ExecutaComGuarda([this] {
        dm_.qConfig.Cancel();
        gravacao_.Solta();
    });
}

void TfcadConfiguracao::advglwbtnbgravarClick() {
    ExecutaComGuarda([this] {
        Gravar();
        Dialogs().ShowMessage("As configurações só terão efeito depois da reinicialização do sistema!");
    });
}

void TfcadConfiguracao::ConfereObrigatorios() {
    udm::ConfereObrigatorios(dm_.qConfig, {{"EMPRESA", "Razão Social"},
                                           {"ENDERECO", "Endereço"},
                                           {"SERVICO", "% Serviço"},
                                           {"VCOUVERT", "Valor Couvert"},
                                           {"PROMOCAO", "Opções de Promoção"},
                                           {"VISITAS", "Qtd"},
                                           {"DESCPROMO", "Desconto"},
                                           {"PONTOVALOR", "R$/Ponto"},
                                           {"LIMITEPONTOS", "Limite Resg."},
                                           {"ALIQUOTA_SIMPLES", "Alíquota Simples"},
                                           {"DANFE_COPIAS", "Número de Cópias"}});
}

// The mail ports and the tax table's address are checked when saved, not
// first when a mail is sent or the table downloaded. Empty, they wait to be
// set (those screens say so).
void TfcadConfiguracao::ConfereContas() {
    TDbDataSet& c = dm_.qConfig;
    LePorta(c.FieldByName("SMTPPORTA").AsString(), 25, "Porta SMTP");
    LePorta(c.FieldByName("MAIL_PORTA").AsString(), 587, "Porta da conta de envio ao contador");
    if (const std::string url = c.FieldByName("URLIBPT").AsString(); !url.empty()) ConfereEnderecoIBPT(url);
}

// The state of the tax authority's services (status, disablement) is the
// company's own, which the city lookup sets.
void TfcadConfiguracao::UFDosServicos() {
    TDbDataSet& c = dm_.qConfig;
    const std::string uf = RemoveEspacos(c.FieldByName("UF").AsString());
    if (!uf.empty() && RemoveEspacos(c.FieldByName("WS_UF").AsString()) != uf) c.FieldByName("WS_UF").SetString(uf);
}

// Everything is checked before anything is written; rota.ini is put back as
// it was when the row cannot be saved, so the two never disagree.
void TfcadConfiguracao::Gravar() {
    ds1->Grava();
    ConfereObrigatorios();
    ConfereContas();
    UFDosServicos();
    const int porta = PortaRDW(edtPortaRDW);
    const int grupo = LeInteiro(TextoDoCampo(edtGrupo));
    const int empresa = LeInteiro(TextoDoCampo(edtEmpresaFidelidade));
    const fs::path arquivo = dm_.vcam + "rota.ini";
    const TCopiaArquivo copia(arquivo);
    try {
        GravaRota();
        // The row saved again with the same values would change nothing; a
        // save in doubt found stored shows the row as stored all the same.
        const TGravacaoDe configuracao = TGravacaoDe::Registro("A configuração", true,
                                       "Os valores digitados continuam na tela; grave de novo.");
        const TGravacao feita =
            gravacao_.Grava(dm_.transacao, configuracao, [this] { gravacao_.Posta(dm_.qConfig, dm_.transacao); });
        if (feita == TGravacao::JaEstavaGravada) {
            dm_.qConfig.Cancel();
            dm_.qConfig.Refresh();
        }
    } catch (...) {
        copia.Restaura();
        throw;
    }
    std::error_code erro;
    fs::permissions(arquivo, fs::perms::owner_read | fs::perms::owner_write, erro);
    if (porta != dm_.rota.vPortaRDW) {
        TServidorRest* servidor = ServidorRest();
        if (servidor && servidor->Active()) servidor->Stop();
        dm_.rota.vPortaRDW = porta;
    }
    dm_.rota.vGrupo = grupo;
    dm_.rota.vEmpresa = empresa;
    dm_.rota.vFidelidade = vckFidelidade;
}

// A key is written when the form differs from what the file holds now (read
// as LeRota reads it), whatever this or another screen wrote since the start.
void TfcadConfiguracao::GravaRota() {
    TIniFile ini(dm_.vcam + "rota.ini");
    auto grava = [&ini](const char* secao, const char* chave, const std::string& novo, const char* padrao = "") {
        if (novo != ini.ReadString(secao, chave, padrao)) ini.WriteString(secao, chave, novo);
    };
    auto gravaInteiro = [&ini](const char* secao, const char* chave, int novo, int padrao) {
        if (novo != ini.ReadInteger(secao, chave, padrao)) ini.WriteInteger(secao, chave, novo);
    };
    grava("CONEXAO", "BANCO", TextoDoCampo(edtBanco));
    grava("CONEXAO", "SERVIDOR", TextoDoCampo(edtServidor));
    grava("CONEXAO", "PORTA", TextoDoCampo(edtPorta));
    grava("CONEXAO", "MODULO", cbComportamento->currentText().toStdString());
    grava("IMPRESSAO", "CAIXA", ckImpLocal->isChecked() ? "Local" : "Servidor");
    grava("IMPRESSAO", "PRINTNOME", cbImpressora->currentText().toStdString());
    grava("IMPRESSAO", "VISUALIZAR", ckVisualizar->isChecked() ? "S" : "N");
    gravaInteiro("RDW", "Porta", PortaRDW(edtPortaRDW), 8082);
    // Any value but "S" keeps the server closed: only a change of meaning is written.
    if (swAbreRDW->isChecked() != (ini.ReadString("RDW", "Abre", "S") == "S"))
        ini.WriteString("RDW", "Abre", swAbreRDW->isChecked() ? "S" : "N");
    gravaInteiro("FIDELIDADE", "GRUPO", LeInteiro(TextoDoCampo(edtGrupo)), 0);
    gravaInteiro("FIDELIDADE", "EMPRESA", LeInteiro(TextoDoCampo(edtEmpresaFidelidade)), 0);
    grava("FIDELIDADE", "ATIVO", vckFidelidade, "N");
}


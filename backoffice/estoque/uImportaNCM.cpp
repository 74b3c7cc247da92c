/*
 * Replaces the NCM/IBPT tax table from a CSV file, either chosen on disk or downloaded.
 * BtnAtualizaNCMClick shows the wait label around Importa. Importa gets a path from
 * ArquivoParaImportar, reads it whole with LeArquivo and parses it with LeTabelaIBPT. For a
 * download it asks for confirmation, then calls SubstituiTabelaNCM with a progress callback that
 * drives pbProgresso. The shared data set dm_.qNCM is closed while the table is rewritten and
 * reopened on both the success and the error path. MostraSituacao then refreshes the three status
 * panels from it.
 */
#include "backoffice/estoque/uImportaNCM.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backoffice/estoque/DownloadTabelaIBPT.h"
#include "backoffice/estoque/ImportacaoNCM.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/BotaoOcupado.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

constexpr const char* FalhaDownload =
    "Não foi possível fazer o download do novo arquivo: verifique a internet e tente novamente mais tarde!";

// A null date shows as an empty string, so a table without a validity period still fills the panel
// text.
std::string Data(TDbField& f) { return f.IsNull() ? "" : FormatBR::Data(f.AsDateTime()); }

// The singular is chosen only for exactly one. For example, Contagem(1, ...) gives "1 registro
// importado." and Contagem(3, ...) gives "3 registros importados.".
std::string Contagem(int n, const char* um, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? um : varios);
}

std::string LeArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    // A file that could not be opened leaves the input stream failed, so this reports it instead
    // of importing nothing.
    if (!f) throw Exception("Não foi possível ler o arquivo " + caminho + ".");
    return s.str();
}

} // namespace

TfImportaNCM::TfImportaNCM(TDM& dm, QWidget* dono) : TFormulario<QDialog>(dono), dm_(dm) {
    setObjectName("fCadNCM");
    setWindowTitle("Importação da Tabela IBPT");
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel("TABELA DE CÓDIGOS NCM", this);
    QFont fonte = titulo->font();
    fonte.setPointSize(16);
    fonte.setBold(true);
    titulo->setFont(fonte);
    layout->addWidget(titulo);

    auto* atualizar = new QGroupBox("Atualizar", this);
    auto* linha = new QHBoxLayout(atualizar);
    auto* metodo = new QGroupBox("Método de Importação", atualizar);
    auto* opcoes = new QHBoxLayout(metodo);
    rgMetodo = new QButtonGroup(this);
    int id = 0;
    // The ids follow this order, 0 for "Arquivo" and 1 for "Online"; ArquivoParaImportar and
    // Importa test these ids.
    for (const char* texto : {"Arquivo", "Online"}) {
        auto* b = new QRadioButton(texto, metodo);
        b->setObjectName(QString("rb") + texto);
        rgMetodo->addButton(b, id++);
        opcoes->addWidget(b);
    }
    // "Online" is the choice the dialog opens with.
    rgMetodo->button(1)->setChecked(true);
    linha->addWidget(metodo);
    BtnAtualizaNCM = new QPushButton("IMPORTAR TABELA", atualizar);
    BtnAtualizaNCM->setObjectName("BtnAtualizaNCM");
    BtnAtualizaNCM->setMinimumHeight(40);
    BtnAtualizaNCM->setAutoDefault(false);
    connect(BtnAtualizaNCM, &QPushButton::clicked, this, [this] { BtnAtualizaNCMClick(); });
    linha->addWidget(BtnAtualizaNCM);
    auto* andamento = new QVBoxLayout;
    lblAguarde = new QLabel("AGUARDE...", atualizar);
    lblAguarde->setObjectName("lblAguarde");
    lblAguarde->setVisible(false);
    pbProgresso = new QProgressBar(atualizar);
    pbProgresso->setObjectName("pbProgresso");
    andamento->addWidget(lblAguarde);
    andamento->addWidget(pbProgresso);
    linha->addLayout(andamento, 1);
    layout->addWidget(atualizar);

    auto* atual = new QGroupBox("Dados da Tabela Atual", this);
    auto* dados = new QVBoxLayout(atual);
    grdNCM = new TGradeDados(dm_.qNCM,
                             {{"CODIGO", "NCM", -1, 10},
                              {"EX", "Ex", -1, 4},
                              {"DESCRICAO", "Descrição", -1, 50},
                              {"NACIONALFEDERAL", "Federal", 2, 8},
                              {"IMPORTADOSFEDERAL", "Importados", 2, 8},
                              {"ESTADUAL", "Estadual", 2, 8},
                              {"MUNICIPAL", "Municipal", 2, 8}},
                             atual);
    grdNCM->setObjectName("grdNCM");
    grdNCM->setAccessibleName("Tabela NCM atual");
    grdNCM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dados->addWidget(grdNCM, 1);
    auto* barra = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        stbPainel[i] = new QLabel(atual);
        stbPainel[i]->setObjectName(QString("stbPainel%1").arg(i + 1));
        stbPainel[i]->setFrameShape(QFrame::StyledPanel);
        barra->addWidget(stbPainel[i], 1);
    }
    dados->addLayout(barra);
    layout->addWidget(atual, 1);

    // The default chooser opens in the program folder dm_.vcam and returns an empty string when
    // cancelled.
    EscolheArquivo = [this] {
        return QFileDialog::getOpenFileName(this, "Selecione o Arquivo", QString::fromStdString(dm_.vcam),
                                            "Arquivos De Excel (*.xls *.xlsx *.csv)")
            .toStdString();
    };
}

void TfImportaNCM::FormShow() {
    ExecutaComGuarda([this] {
        // The table is opened for display on show and closed again by FormClose.
        dm_.qNCM.Open();
        grdNCM->Mostra();
        MostraSituacao();
    });
}

void TfImportaNCM::FormClose() {
    ExecutaComGuarda([this] { dm_.qNCM.Close(); });
}

void TfImportaNCM::MostraSituacao() {
    TDbDataSet& q = dm_.qNCM;
    // Field values are read only when the set is open and has a row. The count shows 0 while the
    // set is closed, for example during an import.
    const bool ha = q.Active() && !q.IsEmpty();
    stbPainel[0]->setText(QString::fromStdString("Registros encontrados ( " +
                                                 std::to_string(q.Active() ? q.RecordCount() : 0) + " )"));
    stbPainel[1]->setText(QString::fromStdString("Versão : " + (ha ? q.FieldByName("VERSAO").AsString() : "")));
    stbPainel[2]->setText(QString::fromStdString(
        "Vigência de " + (ha ? Data(q.FieldByName("VIGENCIAINICIO")) : "") + " até " +
        (ha ? Data(q.FieldByName("VIGENCIAFIM")) : "")));
}

void TfImportaNCM::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TFormulario::keyPressEvent(evento);
}

void TfImportaNCM::BtnAtualizaNCMClick() {
    if (!BtnAtualizaNCM->isEnabled()) return;
    lblAguarde->setVisible(true);
    {
        // The busy guard on the button lasts only for this block, so it ends before the wait label
        // is hidden.
        const BotaoOcupado ocupado(BtnAtualizaNCM);
        ExecutaComGuarda([this] { Importa(); });
    }
    lblAguarde->setVisible(false);
}

std::string TfImportaNCM::ArquivoParaImportar() {
    // With "Arquivo" and no chooser set, the path is empty, which Importa takes as nothing to
    // import.
    if (rgMetodo->checkedId() == 0) return EscolheArquivo ? EscolheArquivo() : std::string();
    const std::string arquivo = dm_.vcam + "tabelancm.csv";
    TDownloadTabelaIBPT opcoes;
    // The download address is the URLIBPT field of the configuracao row with codigo 1. Certificate
    // files are looked up under the program folder.
    opcoes.url = BuscaCampo(dm_.Banco, "configuracao", "codigo", "1", "URLIBPT", "I");
    opcoes.pastaCA = dm_.vcam + "Certificados/ca/";
    try {
        BaixaTabelaIBPT(opcoes, arquivo);
    } catch (const Exception& e) {
        Dialogs().ShowTyped(MessageType::Error, std::string(FalhaDownload) + "\n" + e.what());
        // A failed download is told here. The empty return makes Importa stop without a second
        // message.
        return {};
    }
    return arquivo;
}

void TfImportaNCM::Importa() {
    const std::string arquivo = ArquivoParaImportar();
    // A cancelled choice or a path that is not a regular file ends the import silently.
    if (arquivo.empty() || !std::filesystem::is_regular_file(arquivo)) return;
    TTabelaIBPT tabela;
    try {
        tabela = LeTabelaIBPT(LeArquivo(arquivo));
    } catch (const Exception& e) {
        Dialogs().ShowTyped(MessageType::Error, std::string("Erro ao Importar: ") + e.what());
        return;
    }
    // A parsed table with no lines leaves the current table untouched.
    if (tabela.linhas.empty()) return;
    // Only a downloaded table is confirmed before replacing; a file the user picked is imported
    // directly.
    if (rgMetodo->checkedId() == 1 &&
        !Dialogs().Ask("Substituir a tabela NCM atual pela tabela baixada (" + std::to_string(tabela.linhas.size()) +
                           " códigos, versão " + tabela.versao + ")?",
                       "Importação da Tabela IBPT"))
        return;
    // The callback receives the index of the line being written. Every 500th line, for example i =
    // 500 or 1000, forces an immediate repaint so the bar moves during the long loop.
    pbProgresso->setMaximum(static_cast<int>(tabela.linhas.size()));
    dm_.qNCM.Close();
    TResultadoImportacaoNCM r;
    try {
        r = SubstituiTabelaNCM(dm_.Banco, tabela, [this](int i) {
            pbProgresso->setValue(i);
            if (i % 500 == 0) pbProgresso->repaint();
        });
    } catch (const Exception& e) {
        // After a failure the set is reopened, so the grid and panels show what the database holds
        // again.
        dm_.qNCM.Open();
        grdNCM->Mostra();
        MostraSituacao();
        Dialogs().ShowTyped(MessageType::Error, std::string("Erro ao Importar: ") + e.what());
        return;
    }
    dm_.qNCM.Open();
    dm_.qNCM.Last();
    grdNCM->Mostra();
    MostraSituacao();
    // The lines left out are those the reader skipped plus those the write refused. For example, 2
    // skipped and 1 refused gives "3 linhas deixadas de fora.".
    const int deixadas = tabela.ignoradas + r.recusadas;
    std::string texto = "Tabela Atualizada com Sucesso\n" +
                        Contagem(r.gravadas, "registro importado.", "registros importados.");
    if (deixadas > 0) texto += "\n" + Contagem(deixadas, "linha deixada de fora.", "linhas deixadas de fora.");
    // A table out of force is still the best one at hand: it is kept, and said.
    const bool vencida = tabela.vigenciaFim && *tabela.vigenciaFim < Date();
    if (vencida)
        texto += "\n\nAtenção: a vigência desta tabela terminou em " + FormatBR::Data(*tabela.vigenciaFim) +
                 ". Os tributos aproximados podem estar desatualizados: importe a tabela vigente do IBPT.";
    // An expired table changes only the message type to a warning; the import itself has already
    // been kept.
    Dialogs().ShowTyped(vencida ? MessageType::Warning : MessageType::Information, texto);
}

// The dialog lives on the stack and is shown modally, so it is destroyed when the user closes it.
void ExibeImportacaoNCM(TDM& dm, QWidget* dono) {
    TfImportaNCM f(dm, dono);
    f.exec();
}

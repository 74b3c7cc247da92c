/*
 * Lists the NFC-e records of a period, filtered by status, and turns a chosen set of them into an
 * attachment list of their XML file paths. That list can be e-mailed, packed into a zip, copied
 * into a folder or printed as PDFs. The query page fills dm_.qconsNFCe, and Junta copies the
 * chosen rows' XML paths into tbanexos and rewrites the message. Each output action reads the
 * paths back through Anexos, skips files absent from disk and reports them. FormClose closes the
 * datasets it used and restores the query's base SQL saved at construction.
 */
#include "backoffice/nfce/envioemail.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "backoffice/nfce/uListaNFCe.h"
#include "fiscal/services/FiscMail.h"
#include "platform/ArquivoAtomico.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/PortaRede.h"
#include "platform/ui/Dialogs.h"
#include "platform/zip/ArquivoZip.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/uFalhas.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uConfiguraNFCe.h"

namespace {

namespace fs = std::filesystem;

// Last line of the message that Junta writes, placed after the company name.
constexpr const char* Rodape = "PDV Vantora - Automação para Bares e Restaurantes";
// Default given to LePorta when reading the MAIL_PORTA setting of the sending account.
constexpr int PortaPadrao = 587;

// These three arrays are indexed by the checked radio button's id, 0 to 2, which PaginaConsulta
// assigns in this order, so they must stay aligned.
const char* const Filtros[] = {"Todas", "Autorizadas", "Canceladas"};
const char* const StatusDoFiltro[] = {"", "A", "C"};
const char* const Aberturas[] = {
    "Enviamos em anexo os arquivos XML de todas as NFCe's, emitidas no período de ",
    "Enviamos em anexo os arquivos XML das NFCe's Autorizadas, emitidas no período de ",
    "Enviamos em anexo os arquivos XML das NFCe's Canceladas, emitidas no período de ",
};

QPushButton* BotaoDoEnvio(const char* nome, const char* texto, QWidget* dono, std::function<void()> acao) {
    auto* b = new QPushButton(QString::fromUtf8(texto), dono);
    b->setObjectName(nome);
    b->setMinimumHeight(34);
    // The dialog is the connection's context, so the action is no longer called once dono is
    // destroyed.
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The files of the list that are missing on disk, one per line after a
// heading; empty when all are there.
std::string Faltantes(const std::vector<std::string>& faltam) {
    if (faltam.empty()) return {};
    std::string texto = "\n\nArquivos não encontrados:";
    for (const std::string& f : faltam) texto += "\n" + f;
    return texto;
}

// The entry names of the archive: each file's path below the folder all of
// them share (its name alone when they share their folder), so files of
// several folders keep their place and none overwrites another.
std::vector<std::string> NomesNoZip(const std::vector<std::string>& lista) {
    if (lista.empty()) return {};
    // Whole paths without "." or ".." parts, so a relative path climbing out
    // ("../../x/d.xml") is placed by where it really is.
    std::vector<fs::path> arquivos;
    for (const std::string& a : lista) arquivos.push_back(fs::absolute(a).lexically_normal());
    // Starts from the first file's folder and shortens it until it is a leading run of every
    // file's folder. For example, /n/a/x.xml and /n/b/y.xml leave /n, naming the entries a/x.xml
    // and b/y.xml.
    fs::path comum = arquivos.front().parent_path();
    for (const fs::path& a : arquivos) {
        const fs::path pasta = a.parent_path();
        while (!comum.empty() && std::mismatch(comum.begin(), comum.end(), pasta.begin(), pasta.end()).first !=
                                     comum.end())
            comum = comum.parent_path() == comum ? fs::path() : comum.parent_path();
    }
    std::vector<std::string> nomes;
    for (const fs::path& a : arquivos)
        nomes.push_back(comum.empty() ? a.relative_path().generic_string() : a.lexically_relative(comum).generic_string());
    return nomes;
}

} // namespace

Tfenvioemail::Tfenvioemail(TDM& dm, QWidget* dono) : TFormulario<QDialog>(dono), dm_(dm) {
    setObjectName("fenvioemail");
    setWindowTitle(QString::fromUtf8("Enviar NFCE's por email"));
    // The query's SQL as it stands at construction. The filter may replace it, and FormClose puts
    // it back.
    sqlBase_ = dm_.qconsNFCe.SQL();
    // Full paths: a path is never cut.
    tbanexos.AddFieldDef("ARQUIVO", TFieldType::String, 4000);
    // Cancelling the dialog yields no value, which makes Zipa stop before writing anything.
    EscolheArquivo = [this](const std::string& inicial) -> std::optional<std::string> {
        const QString nome = QFileDialog::getSaveFileName(this, QString::fromUtf8("Salvar"), Q(inicial),
                                                          "Arquivos Zipados (*.zip)");
        if (nome.isEmpty()) return std::nullopt;
        return nome.toStdString();
    };
    // Used by Copia and GeraPdfs, and both return at once when it yields no value.
    EscolhePasta = [this]() -> std::optional<std::string> {
        const QString pasta = QFileDialog::getExistingDirectory(this, QString::fromUtf8("Escolha a pasta"));
        if (pasta.isEmpty()) return std::nullopt;
        return pasta.toStdString();
    };
    MontaTela();
}

Tfenvioemail::~Tfenvioemail() = default;

void Tfenvioemail::MontaTela() {
    auto* raiz = new QVBoxLayout(this);
    paginas = new QTabWidget;
    paginas->setObjectName("paginas");
    paginas->addTab(PaginaConsulta(), QString::fromUtf8("Consulta NFCe's"));
    paginas->addTab(PaginaEnvio(), QString::fromUtf8("Enviar por email"));
    raiz->addWidget(paginas);
    resize(1300, 700);
}

QWidget* Tfenvioemail::PaginaConsulta() {
    auto* pagina = new QWidget;
    auto* v = new QVBoxLayout(pagina);
    auto* linha = new QHBoxLayout;
    auto* caixaFiltro = new QGroupBox(QString::fromUtf8(" Filtro "));
    auto* lf = new QHBoxLayout(caixaFiltro);
    filtro = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(Filtros[i]));
        filtro->addButton(r, i);
        lf->addWidget(r);
    }
    // "Todas" starts checked in an exclusive group, so checkedId is 0 to 2 whenever the filter
    // arrays are indexed.
    filtro->button(0)->setChecked(true);
    linha->addWidget(caixaFiltro);
    auto* periodo = new QGroupBox(QString::fromUtf8(" Período "));
    auto* lp = new QHBoxLayout(periodo);
    edataini = CampoData();
    edatafim = CampoData();
    lp->addWidget(new QLabel("De"));
    lp->addWidget(edataini);
    lp->addWidget(new QLabel(QString::fromUtf8("até")));
    lp->addWidget(edatafim);
    linha->addWidget(periodo);
    linha->addWidget(BotaoDoEnvio("btfiltrar", "Filtrar", this, [this] { btfiltrarClick(); }));
    linha->addWidget(BotaoDoEnvio("BitBtn3", "Enviar Todos", this, [this] { BitBtn3Click(); }));
    linha->addWidget(BotaoDoEnvio("BitBtn4", "Enviar Selecionados", this, [this] { BitBtn4Click(); }));
    linha->addWidget(BotaoDoEnvio("btnSair", "Sair", this, [this] { close(); }));
    linha->addStretch();
    v->addLayout(linha);
    grade = new TGradeDados(dm_.qconsNFCe,
                            {{"EMISSAO", "Emissão", -1, 16},
                             {"AMBIENTE", "Ambiente", -1, 14},
                             {"CHAVE", "Chave", -1, 44},
                             {"NUMEROSERIE", "Número e Série", -1, 13},
                             {"LOTE", "Lote", -1, 9},
                             {"CPF", "CPF", -1, 14},
                             {"NOME", "Nome", -1, 25},
                             {"OPERACAO", "Operação"},
                             {"PROTOCOLO", "Protocolo", -1, 15},
                             {"RECIBO", "Recibo", -1, 15},
                             {"STATUS", "Status"},
                             {"TOTAL", "Total", 2},
                             {"APAGAR", "A Pagar", 2},
                             {"DESCONTO", "Desconto", 2},
                             {"TROCO", "Troco", 2},
                             {"PEDIDO", "Pedido"}},
                            pagina);
    // Several rows can be chosen at once for "Enviar Selecionados".
    grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The STATUS field is looked up for each row painted. Without it, the color is the one
    // CorDaNFCe gives an empty status.
    grade->Modelo().CorDaLinha = [this](int registro) {
        TDbField* status = dm_.qconsNFCe.FindField("STATUS");
        return CorDaNFCe(status ? dm_.qconsNFCe.RowAt(registro)[status->Index()].AsString() : std::string());
    };
    v->addWidget(grade, 1);
    statusConsulta = new QLabel;
    v->addWidget(statusConsulta);
    return pagina;
}

QWidget* Tfenvioemail::PaginaEnvio() {
    auto* pagina = new QWidget;
    auto* v = new QVBoxLayout(pagina);
    auto* destinatario = new QGroupBox(QString::fromUtf8(" Dados do Destinatário "));
    auto* form = new QFormLayout(destinatario);
    Edit1 = new QLineEdit("Contador(a)");
    EdtEmail = new QLineEdit;
    EdtEmail->setObjectName("EdtEmail");
    EdtAssunto = new QLineEdit(QString::fromUtf8("Envio de NFCe's"));
    Mensagem = new QPlainTextEdit;
    form->addRow("Nome :", Edit1);
    form->addRow("Email :", EdtEmail);
    form->addRow("Assunto :", EdtAssunto);
    form->addRow("Mensagem :", Mensagem);
    v->addWidget(destinatario);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BotaoDoEnvio("BitBtn1", "Enviar", this, [this] { BitBtn1Click(); }));
    botoes->addWidget(BotaoDoEnvio("btnCancelar", "Cancelar", this, [this] { close(); }));
    botoes->addWidget(BotaoDoEnvio("BitBtn6", "Gerar Arquivo Zipado", this, [this] { BitBtn6Click(); }));
    botoes->addWidget(BotaoDoEnvio("BitBtn7", "Copiar Arquivos", this, [this] { BitBtn7Click(); }));
    botoes->addWidget(BotaoDoEnvio("Button1", "Gerar PDF", this, [this] { Button1Click(); }));
    botoes->addStretch();
    v->addLayout(botoes);
    gradeAnexos = new TGradeDados(tbanexos, {{"ARQUIVO", "Arquivo", -1, 120}}, pagina);
    v->addWidget(gradeAnexos, 1);
    statusAnexos = new QLabel;
    v->addWidget(statusAnexos);
    return pagina;
}

void Tfenvioemail::FormShow() {
    // Reopens the attachment list empty and sets the period to yesterday through today. The
    // message then gets the checked filter's opening, followed by the company and its CNPJ.
    ExecutaComGuarda([this] {
        tbanexos.Close();
        tbanexos.Open();
        MostraAnexos();
        const TDateTime hoje = Date();
        edataini->setDate(ParaQDate(hoje - 1));
        edatafim->setDate(ParaQDate(hoje));
        Mensagem->setPlainText(Q(Abertura() + "\n"));
        if (!dm_.qConfig.Active()) dm_.qConfig.Open();
        AcrescentaAoTexto(dm_.qConfig.FieldByName("EMPRESA").AsString());
        AcrescentaAoTexto("CNPJ: " + dm_.qConfig.FieldByName("CNPJ").AsString());
    });
}

void Tfenvioemail::FormClose() {
    dm_.qConfig.Close();
    dm_.qconsNFCe.Close();
    // The SQL is set back only when the filter has changed it.
    if (dm_.qconsNFCe.SQL() != sqlBase_) dm_.qconsNFCe.SetSQL(sqlBase_);
    tbanexos.Close();
}

void Tfenvioemail::AcrescentaAoTexto(const std::string& linha) { Mensagem->appendPlainText(Q(linha)); }

std::vector<std::string> Tfenvioemail::Anexos() {
    std::vector<std::string> r;
    // A closed table reads as an empty list, so there is nothing to attach, zip, copy or print.
    if (!tbanexos.Active()) return r;
    // Column 0 is ARQUIVO, the only field the table defines.
    for (int i = 0; i < tbanexos.RecordCount(); ++i) r.push_back(tbanexos.RowAt(i)[0].AsString());
    return r;
}

void Tfenvioemail::MostraAnexos() {
    gradeAnexos->Mostra();
    statusAnexos->setText(QString::number(tbanexos.Active() ? tbanexos.RecordCount() : 0) +
                          QString::fromUtf8(" Arquivos selecionados"));
}

void Tfenvioemail::btfiltrarClick() {
    ExecutaComGuarda([this] {
        // Passes the checked filter's status code ("" for Todas) and the period to AbreListaNFCe,
        // then shows the count.
        AbreListaNFCe(dm_.qconsNFCe, sqlBase_, ParaData(edataini->date()), ParaData(edatafim->date()),
                      StatusDoFiltro[filtro->checkedId()]);
        grade->Mostra();
        statusConsulta->setText(
            QString::fromUtf8("Total de Registros Encontrados = %1").arg(dm_.qconsNFCe.RecordCount()));
    });
}

void Tfenvioemail::BitBtn3Click() {
    ExecutaComGuarda([this] {
        std::vector<int> todos;
        const int n = dm_.qconsNFCe.Active() ? dm_.qconsNFCe.RecordCount() : 0;
        // Builds record numbers 1 to n, and Junta subtracts one to reach each row.
        for (int i = 1; i <= n; ++i) todos.push_back(i);
        Junta(todos);
    });
}

void Tfenvioemail::BitBtn4Click() {
    // With the query closed, nothing is passed, so Junta only empties the attachment list.
    ExecutaComGuarda([this] { Junta(dm_.qconsNFCe.Active() ? grade->Selecionados() : std::vector<int>{}); });
}

// The attachment list made of the rows given (record numbers), the page
// switched and the message rewritten for the filter and period.
void Tfenvioemail::Junta(const std::vector<int>& registros) {
    if (!tbanexos.Active()) tbanexos.Open();
    // Deletes from the first row until the table is empty, so no earlier selection remains.
    while (!tbanexos.IsEmpty()) {
        tbanexos.First();
        tbanexos.Delete();
    }
    // xml is null only when the query is closed. Both callers then pass no records, so it is never
    // dereferenced.
    TDbField* xml = dm_.qconsNFCe.Active() ? &dm_.qconsNFCe.FieldByName("XML") : nullptr;
    for (int registro : registros) {
        tbanexos.Append();
        // Stores the row's XML value, which Anexos and every output action later treat as a file
        // path.
        tbanexos.FieldByName("ARQUIVO").SetValue(dm_.qconsNFCe.RowAt(registro - 1)[xml->Index()]);
        tbanexos.Post();
    }
    MostraAnexos();
    paginas->setCurrentIndex(1);
    if (!dm_.qConfig.Active()) dm_.qConfig.Open();
    const std::string empresa = dm_.qConfig.FieldByName("EMPRESA").AsString();
    // Replaces whatever was typed with the opening, a closing, the company name and Rodape.
    Mensagem->setPlainText(Q(Abertura() + "\n \nAtenciosamente,\n \n" + empresa + "\n \n" + Rodape));
}

// The message's first line: the filter's opening and the period as the dates hold it.
std::string Tfenvioemail::Abertura() const {
    // Reads the checked filter and both dates at call time, so the text follows the current
    // screen, not the last query run.
    return std::string(Aberturas[filtro->checkedId()]) + FormatBR::Data(ParaData(edataini->date())) + " até " +
           FormatBR::Data(ParaData(edatafim->date())) + ".";
}

// ---- e-mail

void Tfenvioemail::BitBtn1Click() {
    ExecutaComGuarda([this] { Envia(); });
}

void Tfenvioemail::Envia() {
    // The account as the settings hold it now.
    dm_.qConfig.Close();
    dm_.qConfig.Open();
    TDbDataSet& c = dm_.qConfig;
    TFiscMail mail;
    mail.Host = c.FieldByName("MAIL_HOST").AsString();
    // Without a server, nothing is sent and the user is told where to configure the account.
    if (mail.Host.empty()) {
        Dialogs().ShowTyped(MessageType::Warning,
                            "Conta de e-mail do envio de NFC-e não configurada: informe o servidor, a porta, o "
                            "usuário, a senha e o e-mail remetente em Configurações, aba \"Funções Fiscais\", "
                            "grupo \"Conta para envio de NFCe's ao contador\".");
        return;
    }
    mail.Port = LePorta(c.FieldByName("MAIL_PORTA").AsString(), PortaPadrao, "Porta da conta de e-mail do envio de NFC-e");
    mail.Username = c.FieldByName("MAIL_USER").AsString();
    mail.Password = c.FieldByName("MAIL_SENHA").AsString();
    const std::string remetente = RemoveEspacos(c.FieldByName("MAIL_EMAIL").AsString());
    // A blank sender address falls back to the user name with spaces removed. Replies go to the
    // same address.
    mail.From = remetente.empty() ? RemoveEspacos(mail.Username) : remetente;
    mail.FromName = c.FieldByName("EMPRESA").AsString();
    mail.SetTLS = c.FieldByName("MAIL_SSL").AsString() == "S";
    mail.DefaultCharset = TFiscMailCharset::UTF_8;
    mail.IDECharset = TFiscMailCharset::UTF_8;
    mail.AddAddress(RemoveEspacos(EdtEmail->text().toStdString()));
    mail.AddReplyTo(mail.From);
    mail.Subject = EdtAssunto->text().toStdString();
    mail.AltBody = Mensagem->toPlainText().toStdString();
    std::vector<std::string> faltam;
    // Files missing on disk are left out of the mail and listed only in the success message.
    for (const std::string& arquivo : Anexos()) {
        if (fs::is_regular_file(arquivo))
            mail.AddAttachment(arquivo);
        else
            faltam.push_back(arquivo);
    }
    // A failed send shows the reason built by FalhaEmail and skips the success message.
    try {
        mail.Send();
    } catch (const std::exception& e) {
        Dialogs().ShowTyped(MessageType::Warning, FalhaEmail(mail, e.what()));
        return;
    }
    Dialogs().ShowTyped(MessageType::Information,
                        "Mensagem enviada com sucesso!" + Faltantes(faltam) +
                            (faltam.empty() ? "" : "\n(estes não foram anexados)"));
}

// ---- ZIP

void Tfenvioemail::BitBtn6Click() {
    ExecutaComGuarda([this] { Zipa(); });
}

void Tfenvioemail::Zipa() {
    const auto escolhido = EscolheArquivo("NFCes.zip");
    if (!escolhido) return;
    std::string nome = *escolhido;
    // The check is case-sensitive: only a name ending in lowercase ".zip" is kept as typed.
    if (!nome.ends_with(".zip")) nome += ".zip";
    std::vector<std::string> presentes, faltam;
    // One pass splits the list: existing files go into the archive, and the rest are only
    // reported.
    for (const std::string& a : Anexos()) (fs::is_regular_file(a) ? presentes : faltam).push_back(a);
    try {
        TArquivoZip zip(nome);
        // The names come back aligned with presentes index for index, so presentes[i] is stored as
        // nomes[i].
        const std::vector<std::string> nomes = NomesNoZip(presentes);
        for (size_t i = 0; i < presentes.size(); ++i) zip.Adiciona(presentes[i], nomes[i]);
        zip.Fecha();
    } catch (const std::exception& e) {
        Dialogs().ShowTyped(MessageType::Error, std::string("Erro ao criar arquivvo zipado! ") + e.what());
        return;
    }
    Dialogs().ShowMessage("Arquivos criado com sucesso!" + Faltantes(faltam) +
                          (faltam.empty() ? "" : "\n(estes ficaram fora do arquivo)"));
}

// ---- copy

void Tfenvioemail::BitBtn7Click() {
    ExecutaComGuarda([this] { Copia(); });
}

namespace {

// `origem` copied into the folder `destino` as every file of the program is
// written (private, replacing what has its name, never through another's
// link); empty, or why it failed.
std::string CopiaParaAPasta(const fs::path& origem, const fs::path& destino) {
    std::ifstream f(origem, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    // Reading to the end sets eof, which counts as success. A stream that fails without eof, such
    // as a file that never opened, reports a read error.
    if (!f.good() && !f.eof()) return "não foi possível lê-lo";
    try {
        // Only the file name is kept, so every file lands directly in destino, whatever folder it
        // came from.
        arquivo::GravarAtomico(destino / origem.filename(), bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

} // namespace

void Tfenvioemail::Copia() {
    const auto escolhido = EscolhePasta();
    if (!escolhido) return;
    const fs::path destino = *escolhido;
    std::vector<std::string> faltam;
    int falhas = 0;
    for (const std::string& a : Anexos()) {
        if (!fs::is_regular_file(a)) {
            faltam.push_back(a);
            continue;
        }
        // Each failure shows its own error and appends the path to the message text, and the loop
        // goes on with the next file.
        if (const std::string erro = CopiaParaAPasta(a, destino); !erro.empty()) {
            ++falhas;
            Dialogs().ShowTyped(MessageType::Error, "Erro ao copiar o arquivo: " + a + " (" + erro + ")");
            AcrescentaAoTexto(a);
        }
    }
    // Success only when every listed file existed and was copied. Otherwise the count of copy
    // failures and the missing paths are shown.
    if (falhas == 0 && faltam.empty())
        Dialogs().ShowMessage("Cópia realizada com sucesso!");
    else
        Dialogs().ShowTyped(MessageType::Warning, "Cópia concluída com " + std::to_string(falhas) +
                                                      " arquivo(s) não copiado(s)." + Faltantes(faltam));
}

// ---- PDFs

void Tfenvioemail::Button1Click() {
    ExecutaComGuarda([this] { GeraPdfs(); });
}

void Tfenvioemail::GeraPdfs() {
    const auto pasta = EscolhePasta();
    if (!pasta) return;
    TNotasFiscais& lista = dm_.NFCe.NotasFiscais();
    // Emptied before loading so that notes left from an earlier run are not printed again.
    lista.Clear();
    std::string erro;
    // ConfiguraNFCe fills erro on failure, and nothing is loaded then.
    if (!ConfiguraNFCe(erro)) {
        Dialogs().ShowTyped(MessageType::Error, "Erro ao carregar configurações da NFCe! " + erro);
        return;
    }
    dm_.DANFCe.SetPathPDF(*pasta);
    // The message box is reused as the list of missing files, starting with this heading.
    Mensagem->setPlainText(QString::fromUtf8("******** Arquivos não Encontrados **********"));
    int faltam = 0;
    for (const std::string& a : Anexos()) {
        // Spaces are removed before the disk check, unlike the other actions, which use the path
        // as stored.
        const std::string arquivo = RemoveEspacos(a);
        if (fs::is_regular_file(arquivo)) {
            lista.LoadFromFile(arquivo);
        } else {
            AcrescentaAoTexto(arquivo);
            ++faltam;
        }
    }
    try {
        // Prints only when at least one file was loaded.
        if (lista.Count() > 0) lista.ImprimirPDF();
    } catch (...) {
        lista.Clear();
        throw;
    }
    lista.Clear();
    Dialogs().ShowMessage(faltam == 0 ? std::string("Cópia realizada com sucesso!")
                                      : "PDFs gerados; " + std::to_string(faltam) +
                                            " arquivo(s) não encontrado(s), listados na mensagem.");
}

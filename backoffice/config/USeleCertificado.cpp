/*
 * Builds the certificate picker. The constructor fills one table row for each readable
 * certificate, then one spanning, greyed row for each store file that did not open, and wires a
 * double-click and the two buttons to accept or reject. Each certificate row keeps its serial
 * number as UserRole data on its first cell. Serie() reads that data back from the current row, so
 * a reason row, which carries no such data, gives an empty string. A double-click accepts the
 * dialog only when that string is not empty.
 */
#include "backoffice/config/USeleCertificado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "platform/FormatBR.h"

namespace {

// Column count shared by the header labels, the width table and the span of reason rows; all three
// must stay in step with it.
constexpr int Colunas = 5;

// Why a file of the store is not in the list of certificates.
std::string MotivoNaoAberto(const TPFXNaoAberto& a) {
    // Only the file name goes into the message, not the folder path.
    const std::string nome = std::filesystem::path(a.Arquivo).filename().string();
    return a.SenhaRecusada ? "O arquivo " + nome + " está na pasta Certificados, mas não abre com a senha informada."
                           : "O arquivo " + nome + " está na pasta Certificados, mas não é um certificado que se "
                                                   "possa usar (arquivo danificado ou sem a chave privada).";
}

} // namespace

TfrSelecionarCertificado::TfrSelecionarCertificado(const std::vector<TDadosCertificado>& certificados,
                                                   const std::vector<TPFXNaoAberto>& naoAbertos, QWidget* dono)
    : QDialog(dono) {
    setObjectName("frSelecionarCertificado");
    setWindowTitle("Selecione o Certificado");
    setModal(true);
    // All rows are counted up front so both fill methods can set items by index: certificates take
    // rows 0 to n−1 and unopened files follow.
    const int linhas = static_cast<int>(certificados.size() + naoAbertos.size());
    StringGrid1 = new QTableWidget(linhas, Colunas, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({"Num.Série", "Razão Social", "CNPJ", "Validade", "Certificadora"});
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < Colunas; ++c) StringGrid1->setColumnWidth(c, larguras[c]);
    int linha = 0;
    for (const TDadosCertificado& d : certificados) MostraCertificado(linha++, d);
    for (const TPFXNaoAberto& a : naoAbertos) MostraNaoAberto(linha++, a);
    // Selecting the first certificate lets OK return it without a click; with no certificates no
    // row is current and Serie() is empty.
    if (!certificados.empty()) StringGrid1->setCurrentCell(0, 0);
    // The column argument of the signal is dropped. On a reason row Serie() is empty, so a
    // double-click there only moves the cursor.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        StringGrid1->setCurrentCell(linha, 0);
        if (!Serie().empty()) accept();
    });

    btnCancel = new QPushButton("Cancelar", this);
    btnCancel->setObjectName("btnCancel");
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCancel);
    botoes->addWidget(btnOK);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(StringGrid1, 1);
    tudo->addLayout(botoes);
    resize(860, 320);
}

void TfrSelecionarCertificado::MostraCertificado(int linha, const TDadosCertificado& d) {
    const std::string colunas[] = {d.NumeroSerie, d.RazaoSocial, d.CNPJ, FormatBR::Data(d.DataVenc), d.Certificadora};
    for (int c = 0; c < Colunas; ++c)
        StringGrid1->setItem(linha, c, new QTableWidgetItem(QString::fromStdString(colunas[c])));
    // The serial is kept apart from the shown text so that Serie() can read it back. Reason rows
    // never set it, and that is how the two kinds of row are told apart.
    StringGrid1->item(linha, 0)->setData(Qt::UserRole, QString::fromStdString(d.NumeroSerie));
}

// One cell across the row with the reason, shown but not selectable.
void TfrSelecionarCertificado::MostraNaoAberto(int linha, const TPFXNaoAberto& arquivo) {
    auto* item = new QTableWidgetItem(QString::fromStdString(MotivoNaoAberto(arquivo)));
    item->setFlags(Qt::ItemIsEnabled);
    // The item stays enabled but is painted in the palette's disabled text colour, so it reads as
    // greyed out.
    item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    StringGrid1->setItem(linha, 0, item);
    // The reason uses one cell spanning every column, so the full message shows on one row.
    StringGrid1->setSpan(linha, 0, 1, Colunas);
}

std::string TfrSelecionarCertificado::Serie() const {
    const int linha = StringGrid1->currentRow();
    // currentRow() is −1 when nothing is current, and the cell may have no item; both cases give
    // an empty serial.
    if (linha < 0 || !StringGrid1->item(linha, 0)) return {};
    // On a reason row UserRole holds no value, which converts to an empty string.
    return StringGrid1->item(linha, 0)->data(Qt::UserRole).toString().toStdString();
}

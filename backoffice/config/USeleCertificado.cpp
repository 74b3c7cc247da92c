#include "backoffice/config/USeleCertificado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/FormatBR.h"

TfrSelecionarCertificado::TfrSelecionarCertificado(const std::vector<TDadosCertificado>& certificados, QWidget* dono)
    : QDialog(dono) {
    setObjectName("frSelecionarCertificado");
    setWindowTitle("Selecione o Certificado");
    setModal(true);
    StringGrid1 = new QTableWidget(static_cast<int>(certificados.size()), 5, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({"Num.Série", "Razão Social", "CNPJ", "Validade", "Certificadora"});
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < 5; ++c) StringGrid1->setColumnWidth(c, larguras[c]);
    for (int l = 0; l < static_cast<int>(certificados.size()); ++l) {
        const TDadosCertificado& d = certificados[static_cast<size_t>(l)];
        const std::string colunas[] = {d.NumeroSerie, d.RazaoSocial, d.CNPJ, FormatBR::Data(d.DataVenc),
                                       d.Certificadora};
        for (int c = 0; c < 5; ++c)
            StringGrid1->setItem(l, c, new QTableWidgetItem(QString::fromStdString(colunas[c])));
    }
    if (!certificados.empty()) StringGrid1->setCurrentCell(0, 0);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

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

std::string TfrSelecionarCertificado::Serie() const {
    const int linha = StringGrid1->currentRow();
    if (linha < 0 || !StringGrid1->item(linha, 0)) return {};
    return StringGrid1->item(linha, 0)->text().toStdString();
}

/*
 * Builds the about box as a fixed-size frameless dialog: a vertical stack of the vendor's name,
 * contact line, web link, a company panel and an exit button, centred on the primary screen. Each
 * time the box is shown, showEvent runs FormShow through ExecutaComGuarda, so the company panel
 * reflects the settings row at that moment, not at construction. The link label and lblLinkClick
 * both use the one address constant.
 */
#include "pos/principal/uSobre.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/db/DbQuery.h"
#include "platform/ui/ShellOpen.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {
constexpr const char* Endereco = "https://www.vantora.com.br";
}

TfSobre::TfSobre(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setWindowTitle("Sobre");
    setObjectName("fSobre");
    setFixedSize(601, 494);

    auto* nome = new QLabel("PDV Vantora", this);
    QFont fonte = nome->font();
    fonte.setPointSize(20);
    fonte.setBold(true);
    nome->setFont(fonte);
    auto* contato = new QLabel("Automação para Bares e Restaurantes - contato@vantora.com.br", this);
    // The address fills both the link target and its visible text, since %1 appears twice.
    lblLink = new QLabel(QString("<a href=\"%1\">%1</a>").arg(Endereco), this);
    lblLink->setObjectName("lblLink");
    lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The href that linkActivated passes is ignored; lblLinkClick opens the constant address.
    connect(lblLink, &QLabel::linkActivated, this, [this] { lblLinkClick(); });

    pnlEmpresa = new QLabel(this);
    pnlEmpresa->setObjectName("pnlEmpresa");
    pnlEmpresa->setAlignment(Qt::AlignCenter);
    pnlEmpresa->setFrameShape(QFrame::Panel);
    btnSair = new QPushButton("Sair", this);
    btnSair->setObjectName("btnSair");
    connect(btnSair, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nome);
    layout->addWidget(contato);
    layout->addWidget(lblLink);
    // A stretch of 1 gives the company panel all the spare height of the fixed 601x494 box.
    layout->addWidget(pnlEmpresa, 1);
    layout->addWidget(btnSair);
    // After setFixedSize, rect().center() is (300,246); on an available area centred at (960,520)
    // the box's top-left lands at (660,274). With no primary screen the box stays where Qt puts
    // it.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfSobre::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ExecutaComGuarda([this] { FormShow(); });
}

void TfSobre::FormShow() {
    TDbQuery q(DM->Banco);
    q.SetSQL("select empresa, cnpj from configuracao where codigo = 1");
    q.Open();
    // With no row 1 the placeholder is shown; otherwise "empresa:cnpj" is passed through
    // RemoveEspacos.
    std::string texto = q.IsEmpty() ? "CADASTRE A EMPRESA"
                                    : RemoveEspacos(q.FieldByName("empresa").AsString() + ":" +
                                                    q.FieldByName("cnpj").AsString());
    pnlEmpresa->setText(QString::fromStdString(texto));
}

void TfSobre::lblLinkClick() { ShellOpen(Endereco); }

/*
 * Holds touch tiles in a grid layout inside a scroll area. A tile is placed by its index, at row
 * index / colunas_ and column index % colunas_, with a height taken from the viewport. Configura
 * and every resize place all tiles again, and Limpa replaces the content widget so the old tiles
 * go with it.
 */
#include "pos/comum/uGradeBotoes.h"

#include <memory>

#include <QGridLayout>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

TGradeBotoes::TGradeBotoes(QWidget* parent) : QScrollArea(parent) {
    // The content follows the viewport's width and only vertical scrolling is possible.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Limpa();
}

void TGradeBotoes::Configura(int colunas, int linhas) {
    // Keeping both at least 1 also prevents division by zero in AlturaDoBotao and Posiciona.
    colunas_ = std::max(colunas, 1);
    linhas_ = std::max(linhas, 1);
    Reposiciona();
}

// A new content widget: the scroll area destroys the old one with its tiles.
void TGradeBotoes::Limpa() {
    botoes_.clear();
    conteudo_ = new QWidget;
    grade_ = new QGridLayout(conteudo_);
    grade_->setSpacing(2);
    grade_->setContentsMargins(1, 1, 1, 1);
    grade_->setAlignment(Qt::AlignTop);
    setWidget(conteudo_);
}

QToolButton* TGradeBotoes::Adiciona(const std::string& texto, const std::string& dica, const std::string& foto,
                                    std::function<void()> aoTocar) {
    auto* b = new QToolButton(conteudo_);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action is moved into the lambda, which runs it on each click.
    connect(b, &QToolButton::clicked, this, [acao = std::move(aoTocar)] { acao(); });
    botoes_.push_back(b);
    // The tile must already be in botoes_, since Define finds it with at().
    Define(Quantidade() - 1, texto, dica, foto);
    Posiciona(Quantidade() - 1, AlturaDoBotao());
    return b;
}

void TGradeBotoes::Define(int indice, const std::string& texto, const std::string& dica, const std::string& foto) {
    QToolButton* b = botoes_.at(indice);
    b->setText(QString::fromStdString(texto));
    b->setToolTip(QString::fromStdString(dica));
    QPixmap imagem;
    if (!foto.empty())
        imagem.loadFromData(reinterpret_cast<const uchar*>(foto.data()), static_cast<uint>(foto.size()));
    b->setIcon(imagem.isNull() ? QIcon() : QIcon(imagem));
}

void TGradeBotoes::RemoveUltimo() {
    if (botoes_.empty()) return;
    // The unique_ptr deletes the tile on return, after it has been taken out of the layout.
    std::unique_ptr<QToolButton> b(botoes_.back());
    botoes_.pop_back();
    grade_->removeWidget(b.get());
}

void TGradeBotoes::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    Reposiciona();
}

int TGradeBotoes::AlturaDoBotao() const {
    // A 600-pixel viewport with 6 rows and spacing 2 gives 98 pixels; the height never drops below
    // 40.
    return std::max(viewport()->height() / linhas_ - grade_->spacing(), 40);
}

void TGradeBotoes::Posiciona(int indice, int altura) {
    QToolButton* b = botoes_[indice];
    grade_->removeWidget(b);
    // Tile 7 with 5 columns goes to row 1, column 2.
    grade_->addWidget(b, indice / colunas_, indice % colunas_);
    grade_->setColumnStretch(indice % colunas_, 1);
    b->setFixedHeight(altura);
    // The icon is half the tile's height on each side.
    b->setIconSize(QSize(altura / 2, altura / 2));
}

void TGradeBotoes::Reposiciona() {
    // After the columns are reduced, for example from 5 to 3, columns 3 and 4 lose their stretch.
    for (int c = colunas_; c < grade_->columnCount(); ++c) grade_->setColumnStretch(c, 0);
    const int altura = AlturaDoBotao();
    for (int i = 0; i < Quantidade(); ++i) Posiciona(i, altura);
}

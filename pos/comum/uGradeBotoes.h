#pragma once
// A grid of touch tiles (groups, products, waiters): a fixed number of
// columns, tiles as tall as the visible height divided by the number of
// rows, scrolling down when there are more tiles than fit.
#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QToolButton;

class TGradeBotoes : public QScrollArea {
    Q_OBJECT
public:
    explicit TGradeBotoes(QWidget* parent = nullptr);

    // Columns and visible rows; values below 1 count as 1.
    void Configura(int colunas, int linhas);
    int Colunas() const { return colunas_; }
    int Linhas() const { return linhas_; }

    void Limpa();
    // A tile with its text, hint and picture (image file bytes; empty for none).
    QToolButton* Adiciona(const std::string& texto, const std::string& dica, const std::string& foto,
                          std::function<void()> aoTocar);
    // Gives the tile `indice` another text, hint and picture.
    void Define(int indice, const std::string& texto, const std::string& dica, const std::string& foto);
    // Removes the last tile.
    void RemoveUltimo();
    int Quantidade() const { return static_cast<int>(botoes_.size()); }
    QToolButton* Botao(int indice) const { return botoes_.at(indice); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int AlturaDoBotao() const;
    void Posiciona(int indice, int altura);
    void Reposiciona();

    QWidget* conteudo_;
    QGridLayout* grade_;
    std::vector<QToolButton*> botoes_;
    int colunas_ = 1;
    int linhas_ = 1;
};

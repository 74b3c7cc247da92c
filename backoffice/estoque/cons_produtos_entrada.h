#pragma once
// The product picker of the goods receipt ("Pesquisa Produtos"): searches
// the products by description, code, bar code or receipt name, shown at once
// with the text it was opened with; "Incluir", a double click or Enter on the
// grid picks the row. The caller reads Escolhido() after exec().
#include <QDialog>

#include <optional>
#include <string>

#include "pos/core/uFormulario.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TDM;
class TGradeDados;

class Tfcons_produtos_entrada : public TFormulario<QDialog> {
    Q_OBJECT
public:
    Tfcons_produtos_entrada(TDM& dm, const std::string& texto, QWidget* dono);

    void FormShow() override;
    void Pesquisa();
    void btnIncluirClick();
    std::optional<int> Escolhido() const { return escolhido_; }

    QComboBox* cbxCampo;  // "Descrição", "Código", "Barras", "Cupom"
    QLineEdit* edtValor;
    QPushButton* btnIncluir;
    TGradeDados* grdProdutos;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    TDM& dm_;
    std::optional<int> escolhido_;
};

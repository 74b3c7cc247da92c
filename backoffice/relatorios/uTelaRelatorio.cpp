/*
 * Builds the widgets the report screens share: a title row whose "X" button rejects the dialog,
 * buttons that run a callback when clicked, and a count panel that MostraContagem rewrites after
 * each search. Each returns the new widget and leaves placing it to the caller, except the title
 * row, which adds itself to the layout it is given.
 */
#include "backoffice/relatorios/uTelaRelatorio.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/DbRecordSet.h"

namespace TelaRelatorio {

QLabel* BarraDeTitulo(QDialog& tela, const char* titulo, QVBoxLayout& layout) {
    auto* barra = new QHBoxLayout;
    auto* rotulo = new QLabel(QString::fromUtf8(titulo));
    rotulo->setObjectName("lblTitulo");
    rotulo->setStyleSheet("font-size: 16pt; font-weight: bold;");
    // Closing through reject() ends the dialog as rejected, the same result as pressing Esc.
    auto* fechar = Botao("X", "btnFechar", &tela, [&tela] { tela.reject(); });
    fechar->setFixedWidth(40);
    barra->addWidget(rotulo, 1);
    barra->addWidget(fechar);
    layout.addLayout(barra);
    return rotulo;
}

QPushButton* Botao(const char* texto, const char* nome, QWidget* dono, std::function<void()> acao) {
    auto* b = new QPushButton(QString::fromUtf8(texto));
    b->setObjectName(nome);
    // With autoDefault off, the button never becomes the dialog's default button, so Enter in a
    // field does not press it.
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    // The callback is moved into the lambda, and `dono` is the connection's context, so the
    // connection goes away when `dono` is destroyed.
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

QLabel* PainelContagem() {
    auto* p = new QLabel("Total de Registro: 0");
    p->setObjectName("pnlTotal");
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

void MostraContagem(QLabel& painel, const TDbRecordSet& dados) {
    // A closed dataset counts as 0 records.
    painel.setText(QString("Total de registros: %1").arg(dados.Active() ? dados.RecordCount() : 0));
}


} // namespace TelaRelatorio

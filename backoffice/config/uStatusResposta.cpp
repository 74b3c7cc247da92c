/*
 * Builds the modal answer window: a read-only, monospaced memo that wraps at the widget's width,
 * above a right-aligned default OK button that accepts the dialog. Lines are added one at a time,
 * and each addition rewrites the whole memo from the kept list. MostraResposta builds a window on
 * the stack, fills it and runs it modally, so the window is freed when it returns.
 */
#include "backoffice/config/uStatusResposta.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfStatusResposta::TfStatusResposta(QWidget* dono) : QDialog(dono) {
    setObjectName("fStatusResposta");
    setWindowTitle("Status WebService");
    setAccessibleName("Status WebService");
    setModal(true);
    MemoDados = new QPlainTextEdit(this);
    MemoDados->setObjectName("MemoDados");
    MemoDados->setAccessibleName("Resposta");
    MemoDados->setReadOnly(true);
    MemoDados->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont fixa("DejaVu Sans Mono");
    fixa.setStyleHint(QFont::Monospace);
    MemoDados->setFont(fixa);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setMinimumSize(90, 32);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* painel = new QHBoxLayout;
    painel->addStretch();
    painel->addWidget(btnOK);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(MemoDados, 1);
    tudo->addLayout(painel);
    resize(760, 520);
}

// The memo is rebuilt from every line so far, joined by newlines with none after the last, so n
// additions mean n full rewrites.
void TfStatusResposta::Adiciona(const std::string& linha) {
    linhas_.push_back(QString::fromStdString(linha));
    MemoDados->setPlainText(linhas_.join('\n'));
}

std::string TfStatusResposta::Texto() const { return MemoDados->toPlainText().toStdString(); }

void MostraResposta(const std::vector<std::string>& linhas, QWidget* dono) {
    TfStatusResposta janela(dono);
    for (const std::string& l : linhas) janela.Adiciona(l);
    janela.exec();
}

#pragma once
// What the registration form tests share: the data module on a database of
// the suite, the member's table emptied before each test, typing into a
// control key by key, and the dialogs recorded and answered.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QPushButton>
#include <QTest>

#include <string>

#include "backoffice/cadastros/uCadastroBase.h"
#include "tests/support/pos/udmFixture.h"

class CadastroTeste : public ModuloDados {
protected:
    // Empties the table and sets its code generator back (committed), so
    // the next code is the highest stored plus one.
    void Esvazia(const std::string& tabela) {
        Grava("delete from " + tabela);
        Grava("set generator gen_" + tabela + " to 0");
    }
    // A text as an SQL literal, for the rows a test writes.
    static std::string Literal(const std::string& texto) {
        std::string r = "'";
        for (char c : texto) r += c == '\'' ? std::string("''") : std::string(1, c);
        return r + "'";
    }

    // Replaces what the control holds by the text, typed key by key.
    static void Digita(QWidget* controle, const std::string& texto) {
        if (auto* e = qobject_cast<QLineEdit*>(controle)) {
            e->setFocus();
            e->selectAll();
            e->del();
            e->setCursorPosition(0);
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(controle)) {
            s->setFocus();
            s->selectAll();
        }
        for (QChar c : QString::fromStdString(texto)) {
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(controle, &tecla);
        }
    }
    static void Tecla(QWidget* controle, int tecla) {
        QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(controle, &evento);
    }
    // Searches with the option and the text as the user does (Enter in the box).
    static void Pesquisa(TfCadastroBase& f, int opcao, const std::string& texto) {
        f.acoes(6);
        f.SetOpcao(opcao);
        f.edtValorPesquisa->setText(QString::fromStdString(texto));
        Tecla(f.edtValorPesquisa, Qt::Key_Return);
    }
    // Shows the form as the menu does and gives it the focus, so that
    // entering an edit is an event as it is for the user.
    static void MostraAtiva(QWidget& f) {
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    // Deletes the record shown, answering Yes to the question asked, which
    // must be the one dialog shown since the last ClearShown.
    void ExcluiConfirmando(TfCadastroBase& f, const std::string& pergunta = "Confirma a exclusão do registro?") {
        dialogos_->QueueAnswer(DialogResult::Yes);
        f.acoes(5);
        ASSERT_EQ(dialogos_->Shown().size(), 1u);
        EXPECT_EQ(dialogos_->Shown()[0].text, pergunta);
    }
    // Presses "Gravar": what the form said, "" when nothing.
    std::string Gravar(TfCadastroBase& f) {
        dialogos_->ClearShown();
        f.acoes(4);
        return UltimoDialogo();
    }
    // "Incluir" (acao 1) or "Alterar" (2), the text typed into the control:
    // "Gravar" is refused with `recusa`, the record left in editing; then
    // "Cancelar".
    void GravacaoRecusada(TfCadastroBase& f, int acao, QWidget* controle, const std::string& texto,
                          const std::string& recusa) {
        SCOPED_TRACE(texto);
        f.acoes(acao);
        Digita(controle, texto);
        EXPECT_EQ(Gravar(f), recusa);
        EXPECT_TRUE(f.GravarVisivel());
        f.acoes(3);
    }
    // "Excluir" on the record shown: refused with the message `recusa`
    // alone (nothing asked), or, when `recusa` is null, asked with
    // `pergunta` and answered Yes.
    void ExcluiOuRecusa(TfCadastroBase& f, const char* recusa,
                        const std::string& pergunta = "Confirma a exclusão do registro?") {
        dialogos_->ClearShown();
        if (!recusa) {
            ASSERT_NO_FATAL_FAILURE(ExcluiConfirmando(f, pergunta));
            return;
        }
        f.acoes(5);
        ASSERT_EQ(dialogos_->Shown().size(), 1u);
        EXPECT_EQ(dialogos_->Shown()[0].text, recusa);
    }
    static std::string Total(const TfCadastroBase& f) { return f.pnlTotalReg->text().toStdString(); }
    // The last dialog shown, "" when none.
    std::string UltimoDialogo() const {
        return dialogos_->Shown().empty() ? "" : dialogos_->Shown().back().text;
    }
};

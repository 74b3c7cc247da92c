/*
 * Checks that a BotaoOcupado disables Confirmar only while it is alive, and where keyboard focus
 * ends up once it is gone. SetUp builds the form as an amount field, then Confirmar, then
 * Cancelar. Ocupa holds a BotaoOcupado around a piece of work and checks the button inside and
 * after the scope. The tests cover: focus returned to a clicked button, focus left where it was,
 * focus chosen by the work, and a hidden window or a deleted button.
 */
#include "platform/ui/BotaoOcupado.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// A form as the payment's: an amount, "Confirmar" and "Cancelar" after it.
class BotaoOcupadoTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = std::make_unique<QWidget>();
        valor_ = new QLineEdit;
        confirmar_ = new QPushButton("Confirmar");
        cancelar_ = new QPushButton("Cancelar");
        auto* layout = new QVBoxLayout(form_.get());
        layout->addWidget(valor_);
        layout->addWidget(confirmar_);
        layout->addWidget(cancelar_);
        form_->show();
        form_->activateWindow();
        // The focus checks need an active window, so a failure here stops the test before it can
        // give misleading results.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    // What `trabalho` sees while Confirmar is busy.
    QWidget* Ocupa(const std::function<void()>& trabalho = [] {}) {
        // This is read before `trabalho` runs, so it records where disabling the button alone sent
        // the focus.
        QWidget* durante = nullptr;
        {
            const BotaoOcupado ocupado(confirmar_);
            EXPECT_FALSE(confirmar_->isEnabled());
            durante = QApplication::focusWidget();
            trabalho();
        }
        // This runs after the scope closes, so it checks what BotaoOcupado's destructor leaves
        // behind.
        EXPECT_TRUE(confirmar_->isEnabled());
        return durante;
    }

    std::unique_ptr<QWidget> form_;
    QLineEdit* valor_ = nullptr;
    QPushButton* confirmar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
};

TEST_F(BotaoOcupadoTest, ClicadoOFocoVoltaAoBotaoEUmEspacoNaoCancela) {
    confirmar_->setFocus();
    EXPECT_EQ(Ocupa(), cancelar_);  // where disabling it sent the focus
    EXPECT_EQ(QApplication::focusWidget(), confirmar_);

    int cancelou = 0;
    QObject::connect(cancelar_, &QPushButton::clicked, [&cancelou] { ++cancelou; });
    // Space presses whatever has focus, so if focus had stayed on Cancelar, `cancelou` would
    // become 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(cancelou, 0);
}

TEST_F(BotaoOcupadoTest, PorTeclaOFocoFicaOndeEstava) {
    valor_->setFocus();
    EXPECT_EQ(Ocupa(), valor_);
    EXPECT_EQ(QApplication::focusWidget(), valor_);
}

TEST_F(BotaoOcupadoTest, OFocoQueOTrabalhoPosFica) {
    confirmar_->setFocus();
    Ocupa([this] { valor_->setFocus(); });  // the amount refused, say
    EXPECT_EQ(QApplication::focusWidget(), valor_);
}

TEST_F(BotaoOcupadoTest, JanelaFechadaOuBotaoDesfeitoPeloTrabalho) {
    confirmar_->setFocus();
    Ocupa([this] { form_->hide(); });
    EXPECT_FALSE(confirmar_->hasFocus());

    form_->show();
    confirmar_->setFocus();
    {
        const BotaoOcupado ocupado(confirmar_);
        // The guard is destroyed after its button is gone. Setting the pointer to null stops any
        // later use of the freed pointer.
        delete confirmar_;
        confirmar_ = nullptr;
    }
    EXPECT_TRUE(form_->isVisible());
}

} // namespace

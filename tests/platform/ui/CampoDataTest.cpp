#include "platform/ui/CampoData.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// A date field of a report's filter, holding 01/03/2025, reached with Tab
// and a date typed into it as a person types one: the digits only (the field
// shows its bars and moves on as each part is full), ended with Enter. A year
// of two digits is of this century; one of one or three digits is refused
// with the format, and the field keeps a whole date (the last one it held).
struct Digitado {
    const char* texto;
    QDate lida;  // invalid: the field keeps the date it had
};

class CampoDataTest : public ::testing::TestWithParam<Digitado> {
protected:
    void SetUp() override {
        campo_.reset(CampoData("edataini"));
        campo_->setDate(QDate(2025, 3, 1));
        campo_->show();
        campo_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(campo_.get()));
        campo_->setFocus(Qt::TabFocusReason);  // as Tab brings a person there: the day taken
    }
    std::unique_ptr<QDateEdit> campo_;
};

TEST_P(CampoDataTest, UmaDataDigitadaELidaComoNoTextoOuRecusadaComOFormato) {
    QDateEdit* campo = campo_.get();
    auto* texto = campo->findChild<QLineEdit*>();
    ASSERT_NE(texto, nullptr);
    QTest::keyClicks(campo, GetParam().texto);
    QTest::keyClick(campo, Qt::Key_Return);

    // The field shows the date it holds, whole.
    EXPECT_EQ(texto->text(), campo->date().toString("dd/MM/yyyy")) << GetParam().texto;
    if (GetParam().lida.isValid()) {
        EXPECT_EQ(campo->date(), GetParam().lida) << GetParam().texto;
        EXPECT_FALSE(QToolTip::isVisible());
    } else {
        EXPECT_NE(campo->date().year(), 2026) << GetParam().texto;
        EXPECT_TRUE(QToolTip::isVisible()) << GetParam().texto;
        EXPECT_TRUE(QToolTip::text().contains("dd/mm/aaaa")) << GetParam().texto;
    }
    QToolTip::hideText();
}

// The typing ended by leaving the field (a click on the report's button).
TEST_F(CampoDataTest, UmAnoDeDoisDigitosELidoTambemAoSairDoCampo) {
    QTest::keyClicks(campo_.get(), "161226");
    campo_->clearFocus();
    EXPECT_EQ(campo_->date(), QDate(2026, 12, 16));
}

INSTANTIATE_TEST_SUITE_P(Casos, CampoDataTest,
                         ::testing::Values(Digitado{"161226", QDate(2026, 12, 16)},
                                           Digitado{"16122026", QDate(2026, 12, 16)},
                                           Digitado{"311299", QDate(2099, 12, 31)},
                                           Digitado{"16122", QDate()},
                                           Digitado{"1612202", QDate()}
));

} // namespace

// Registration edit masks in Qt's terms, and what is stored from an edit.
#include "platform/ui/DbMascara.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QtTest/QTest>

namespace {

struct CasoMascara {
    const char* mascara;
    const char* qt;
    bool guardaLiterais;
};

TEST(DbMascara, TraduzParaQt) {
    const CasoMascara casos[] = {
        {"", "", true},
        {"!99/99/0000;1;_", "00/00/9999;_", true},            // digits the other way round; "!" dropped
        {"00.000-000;1;_", "99.999-999;_", true},
        {"00.000.000/0000-00;1;_", "99.999.999/9999-99;_", true},
        {"(99)9999-9999;0;_", "(00)0000-0000;_", false},
        {"000.000.000-00;0;*", "999.999.999-99;*", false},   // blank character kept
        {">LL;1;_", ">AA;_", true},
        {"<>aA", "!nN;_", true},                               // no flag: literals stored
        {"Cc#", "Xx#;_", true},
        {"D-00;1;_", "\\D-99;_", true},                        // a literal Qt would read as a command
        {"\\0\\9-0", "\\0\\9-9;_", true},                     // escaped picture characters are literals
        {"0_0", "9 9;_", true},                                // "_" is a blank
    };
    for (const CasoMascara& c : casos) {
        TDbMascara m = TDbMascara::Traduz(c.mascara);
        EXPECT_EQ(m.inputMask.toStdString(), c.qt) << c.mascara;
        EXPECT_EQ(m.guardaLiterais, c.guardaLiterais) << c.mascara;
    }
}

// Typed into a real edit: what the user sees and what reaches the field.
TEST(DbMascara, DigitadoEGravado) {
    struct Caso {
        const char* mascara;
        const char* digitado;
        const char* mostrado;
        const char* gravado;
    } casos[] = {
        {"00.000-000;1;_", "68900123", "68.900-123", "68.900-123"},
        {"00.000-000;0;_", "68900123", "68.900-123", "68900123"},
        {"00.000-000;1;_", "", "__.___-___", ""},               // nothing typed: empty
        {"!99/99/0000;1;_", "05032024", "05/03/2024", "05/03/2024"},
        {"00.000.000/0000-00;1;_", "12345678000195", "12.345.678/0001-95", "12.345.678/0001-95"},
        {"(99)9999-9999;0;_", "9633334444", "(96)3333-4444", "9633334444"},
        {">LL;1;_", "ap", "AP", "AP"},
    };
    for (const Caso& c : casos) {
        TDbMascara m = TDbMascara::Traduz(c.mascara);
        QLineEdit e;
        e.setInputMask(m.inputMask);
        e.setCursorPosition(0);
        QTest::keyClicks(&e, c.digitado);
        EXPECT_EQ(e.displayText().toStdString(), c.mostrado) << c.mascara;
        EXPECT_EQ(m.ParaGravar(e.displayText()).toStdString(), c.gravado) << c.mascara;
    }
}

// Required digits are required: Qt refuses a half-filled required place.
TEST(DbMascara, DigitoObrigatorioEOpcional) {
    QLineEdit obrigatorio;
    obrigatorio.setInputMask(TDbMascara::Traduz("00;1;_").inputMask);
    QTest::keyClicks(&obrigatorio, "1");
    EXPECT_FALSE(obrigatorio.hasAcceptableInput());
    QLineEdit opcional;
    opcional.setInputMask(TDbMascara::Traduz("99;1;_").inputMask);
    QTest::keyClicks(&opcional, "1");
    EXPECT_TRUE(opcional.hasAcceptableInput());
}

} // namespace

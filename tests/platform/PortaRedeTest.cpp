// Ports typed in the settings: 1 to 65535, digits only; anything else is
// refused naming the setting, never cut or wrapped into another port.
#include "platform/PortaRede.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

TEST(PortaRede, ReadsOnlyPortsThatASocketCanUse) {
    const struct {
        const char* texto;
        int esperado;  // 0: refused
    } casos[] = {
        {"587", 587},       {" 25 ", 25},        {"1", 1},          {"65535", 65535},   {"00465", 465},
        {"", 2525},         {"   ", 2525},       {"0", 0},          {"65536", 0},       {"9999999999", 0},
        {"99999999999999999999", 0},            {"-25", 0},        {"+25", 0},         {"5 87", 0},
        {"587a", 0},        {"0x1BB", 0},        {"4294967883", 0},  {"١٢", 0},
    };
    for (const auto& c : casos) {
        if (c.esperado) {
            EXPECT_EQ(LePorta(c.texto, 2525, "Porta SMTP"), c.esperado) << c.texto;
            continue;
        }
        try {
            LePorta(c.texto, 2525, "Porta SMTP");
            ADD_FAILURE() << "aceitou " << c.texto;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Porta SMTP inválida: \"" + std::string(c.texto) +
                                       "\". Informe um número de 1 a 65535.");
        }
    }
}

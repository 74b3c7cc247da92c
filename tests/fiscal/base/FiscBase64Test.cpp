// The one Base64 routine: RFC 4648 exactly, as OpenSSL's encoder writes it
// and as a strict reader takes it (no inner "=", no missing pad, no stray
// bits), and XML's form with its line breaks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "tests/support/SementeTeste.h"

namespace {

TEST(Base64, TheRfcVectorsAndWhatIsNotBase64) {
    const std::vector<std::pair<std::string, std::string>> vetores{
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF\xFE", 3), "AP/+"}};
    for (const auto& [bytes, texto] : vetores) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(CodificarBase64(bytes), texto);
        EXPECT_EQ(LerBase64(texto), bytes);
    }
    for (const char* ruim : {"Zg=", "Zg", "Z===", "====", "Zm=v", "Zg==Zm9v", "H4sIAAAAAAA=A1PK", "Zm9v ",
                             " Zm9v", "Zm\n9v", "Zm9-", "Zm9_", "Zh==", "Zm9=", "Zg==="}) {
        SCOPED_TRACE(ruim);
        EXPECT_FALSE(LerBase64(ruim).has_value());
    }
    // XML's form takes the blanks and line breaks a document may wrap it in, and nothing else.
    EXPECT_EQ(DecodificarBase64(" Zm9v\r\nYmFy\n"), "foobar");
    EXPECT_THROW(DecodificarBase64("Zm9v YmE=Zg=="), EFiscDFeException);
}

TEST(Base64, RandomBytesGoAndComeBackAndNoSingleChangeSlipsThrough) {
    const unsigned long semente = SementeDoTeste("Base64");
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 g(semente);
    std::uniform_int_distribution<int> byte(0, 255), tamanho(0, 40);
    for (int i = 0; i < 2000; ++i) {
        std::string bytes(static_cast<size_t>(tamanho(g)), '\0');
        for (char& c : bytes) c = static_cast<char>(byte(g));
        const std::string texto = CodificarBase64(bytes);
        ASSERT_EQ(LerBase64(texto), bytes);
        if (texto.empty()) continue;
        // One character turned into "=" is refused, or (at the pad) read
        // back as something other than the original only if still canonical.
        std::string mudado = texto;
        const size_t p = std::uniform_int_distribution<size_t>(0, texto.size() - 1)(g);
        mudado[p] = '=';
        const auto lido = LerBase64(mudado);
        if (lido) {
            EXPECT_EQ(CodificarBase64(*lido), mudado) << texto << " -> " << mudado;
        }
    }
}

}  // namespace

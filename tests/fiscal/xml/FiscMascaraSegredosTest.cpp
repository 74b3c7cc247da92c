// The masking of the CSC in what is saved of an exchange: the secret never
// survives, however the text spells or hides it.
#include <gtest/gtest.h>

#include <string>

#include "fiscal/xml/FiscMascaraSegredos.h"

namespace {

TEST(MascararSegredos, NoSecretSurvivesInTheSavedText) {
    const std::string segredo = "SEGREDO3XYZW";
    const struct {
        const char* caso;
        std::string texto;
    } casos[] = {
        {"element", "<r><codigoCsc>" + segredo + "</codigoCsc></r>"},
        {"attribute", "<r codigoCsc=\"" + segredo + "\"/>"},
        {"entity declared in the document type",
         "<!DOCTYPE r [<!ENTITY s \"" + segredo + "\">]><r><codigoCsc>&s;</codigoCsc></r>"},
        {"document type without entities", "<!DOCTYPE r><r><codigoCsc>" + segredo + "</codigoCsc></r>"},
        {"text that does not parse", "<r><codigoCsc>" + segredo + "</r>"},
    };
    for (const auto& c : casos) {
        const std::string salvo = MascararSegredos(c.texto);
        EXPECT_EQ(salvo.find(segredo), std::string::npos) << c.caso << ": " << salvo;
    }
    EXPECT_NE(MascararSegredos("<r><codigoCsc>" + segredo + "</codigoCsc></r>").find("<codigoCsc>********</codigoCsc>"),
              std::string::npos);
}

// The serializer writes a '<' of a namespace name as it is: the masked text
// would no longer read, so the text is withheld whole.
TEST(MascararSegredos, AMaskedTextThatWouldNotReadAgainIsWithheldWhole) {
    const std::string texto = "<r xmlns:p=\"&lt;urn\"><codigoCsc>SEGREDO3XYZW</codigoCsc></r>";
    EXPECT_EQ(MascararSegredos(texto),
              "[conteúdo omitido: " + std::to_string(texto.size()) + " bytes que não formam um XML legível]");
}

} // namespace

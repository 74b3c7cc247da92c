// CPF/CNPJ of clients and suppliers: the mask by person type and the check
// of the number before saving.
#include <gtest/gtest.h>

#include "backoffice/cadastros/uDocumentoPessoa.h"

TEST(DocumentoPessoa, MaskFollowsPersonTypeAndHowTheNumberIsStored) {
    struct Caso {
        const char* pessoa;
        bool guardaPontuacao;
        const char* mascara;
    };
    for (const Caso& c : {Caso{"J", false, "00.000.000/0000-00;0; "}, Caso{"F", false, "000.000.000-00;0; "},
                          Caso{"J", true, "00.000.000/0000-00;1; "}, Caso{"F", true, "000.000.000-00;1; "},
                          Caso{"", true, "000.000.000-00;1; "}, Caso{"j", false, "000.000.000-00;0; "}}) {
        SCOPED_TRACE(std::string("pessoa '") + c.pessoa + "'");
        EXPECT_EQ(MascaraCPFCNPJ(c.pessoa, c.guardaPontuacao), c.mascara);
    }
}

TEST(DocumentoPessoa, NumberIsCheckedAgainstThePersonType) {
    struct Caso {
        const char* pessoa;
        const char* numero;
        const char* motivo;
    };
    for (const Caso& c : {
             // Valid, as clients store them (digits) and as suppliers do (punctuated).
             Caso{"F", "52998224725", ""},
             Caso{"F", "529.982.247-25", ""},
             Caso{"J", "11222333000181", ""},
             Caso{"J", "11.222.333/0001-81", ""},
             // The number is optional; an empty masked field holds only punctuation.
             Caso{"F", "", ""},
             Caso{"J", "  .   .   /    -  ", ""},
             Caso{"F", "   .   .   -  ", ""},
             // Wrong check digits, lengths and repeated digits.
             Caso{"F", "529.982.247-24", "Dígito verificador do CPF inválido"},
             Caso{"J", "11.222.333/0001-80", "Dígito verificador do CNPJ inválido"},
             Caso{"F", "529.982.24", "CPF deve ter 11 dígitos"},
             Caso{"F", "111.111.111-11", "CPF inválido"},
             Caso{"J", "00.000.000/0000-00", "CNPJ inválido"},
             // A number of the other kind than the person type.
             Caso{"F", "11.222.333/0001-81", "CPF deve ter 11 dígitos"},
             Caso{"J", "529.982.247-25", "CNPJ deve ter 14 dígitos"},
             // A partly typed mask keeps blanks between the digits.
             Caso{"J", "11.222.3  /    -  ", "CNPJ deve ter 14 dígitos"},
             // No person type yet: the save refuses the missing type instead.
             Caso{"", "123", ""},
         }) {
        SCOPED_TRACE(std::string(c.pessoa) + " " + c.numero);
        EXPECT_EQ(ConfereCPFCNPJ(c.pessoa, c.numero), c.motivo);
    }
}

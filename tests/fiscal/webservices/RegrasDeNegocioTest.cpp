// The fake authority refuses what the real one refuses: each business rule
// that touches the shop's NFC-e, broken once in a document the component
// then signs and sends, comes back with its official code and text.
#include "tests/fiscal/webservices/WebServicesFixture.h"

namespace webservices {
namespace {

class RegrasDeNegocio : public WebServicesFixture {
protected:
    // Sends the component's note list as lot `lote`, passing the three flags as they stand. A
    // broken case shows up as an exception caught by Erro, so the returned value is asserted only
    // where a sound note must pass.
    bool Enviar(std::int64_t lote = 1) { return nfe->Enviar(lote, false, true, false); }
};

// Adds `valor` to the ICMSTot field named by `campo`; only "vProd" and "vDesc" are matched, so any
// other name adds nothing. It then sets vNF to vProd minus vDesc and the first payment to vNF.
// This keeps the note's total and its payment in step, so only the chosen total disagrees with its
// items. For example, vProd 10 and vDesc 0 with Somar("vProd", 1) give vProd 11, vNF 11 and vPag
// 11, while the items still add up to 10.
void Somar(TNFe& n, const char* campo, Currency valor) {
    TICMSTot& t = n.Total.ICMSTot;
    if (std::string(campo) == "vProd") t.vProd += valor;
    if (std::string(campo) == "vDesc") t.vDesc += valor;
    // vNF is rebuilt from these two fields alone, so any other amount already in vNF is dropped
    // here.
    t.vNF = t.vProd - t.vDesc;
    n.pag[0].vPag = t.vNF;
}

TEST_F(RegrasDeNegocio, EachBrokenRuleIsRefusedWithItsOfficialCode) {
    // One cent is the least amount that makes the discount total differ from the items' discounts.
    const Currency umReal(1), umCentavo = Currency::FromString("0.01");
    struct Caso {
        std::string nome;
        std::function<void(TNFe&)> quebrar;
        int cStat;
        std::string xMotivo;  // its start
    };
    const std::vector<Caso> casos{
        {"pagamentos abaixo do total", [&](TNFe& n) { n.pag[0].vPag -= Currency(10); }, 767,
         "Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"},
        {"troco sem pagamento a mais", [&](TNFe& n) { n.pag.vTroco = Currency(5); }, 767,
         "Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"},
        {"desconto do item acima do seu valor",
         [&](TNFe& n) {
             // Raises the item's discount to its value plus one real. For example, vProd 10 and
             // vDesc 2 give excesso 9, so vDesc becomes 11.
             const Currency excesso = n.Det[0].Prod.vProd + umReal - n.Det[0].Prod.vDesc;
             n.Det[0].Prod.vDesc += excesso;
             // The same excess goes into the discount total, so the totals stay equal to the
             // items' sums and only the item rule is broken.
             Somar(n, "vDesc", excesso);
         },
         999, "Rejeição: Erro não catalogado (desconto maior que o valor do item [nItem:1])"},
        {"total dos produtos", [&](TNFe& n) { Somar(n, "vProd", umReal); }, 564,
         "Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
        {"total dos descontos", [&](TNFe& n) { Somar(n, "vDesc", umCentavo); }, 537,
         "Rejeição: Total do Desconto difere do somatório dos itens"},
        {"total da nota",
         [&](TNFe& n) {
             // vNF and the payment rise together, so the payments still match the note's total and
             // only the total against its parts is wrong.
             n.Total.ICMSTot.vNF += umReal;
             n.pag[0].vPag += umReal;
         },
         610, "Rejeição: Total da NF difere do somatório"},
        {"valor do item", [&](TNFe& n) { n.Det[0].Prod.vUnCom += 0.02; }, 629,
         "Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e Quantidade Comercial"},
        {"CPF com dígito errado", [](TNFe& n) { n.Dest.CNPJCPF = "52998224726"; }, 237,
         "Rejeição: CPF do destinatário inválido"},
        {"CPF de dígitos repetidos", [](TNFe& n) { n.Dest.CNPJCPF = "11111111111"; }, 237,
         "Rejeição: CPF do destinatário inválido"},
        {"CNPJ com dígito errado", [](TNFe& n) { n.Dest.CNPJCPF = "11222333000182"; }, 208,
         "Rejeição: CNPJ do destinatário inválido"},
        {"emissão no futuro", [](TNFe& n) { n.Ide.dEmi = n.Ide.dEmi + 1.0 / 24; }, 703,
         "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"},
        {"emissão atrasada", [](TNFe& n) { n.Ide.dEmi = n.Ide.dEmi - 1.0 / 24; }, 704,
         "Rejeição: NFC-e com Data-Hora de emissão atrasada"},
    };
    // Each case starts from an empty list, so exactly one note, broken one way, is signed and
    // sent.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota();
        nota.NFe.Dest.indIEDest = inNaoContribuinte;
        c.quebrar(nota.NFe);
        // The note's own check, signed as it will go, foresees the authority's answer.
        nota.Assinar();
        EXPECT_FALSE(nota.ValidarRegrasdeNegocios());
        // The local check writes the code, " - ", then the text, for example "767 - Rejeição:
        // ...". Only the start is compared, since xMotivo holds just the start.
        EXPECT_TRUE(nota.ErroRegrasdeNegocios.starts_with(std::to_string(c.cStat) + " - " + c.xMotivo))
            << nota.ErroRegrasdeNegocios;
        // Erro returns the exception's text. The service's cStat is still read afterwards to tell
        // which rule refused the note.
        const std::string erro = Erro([&] { Enviar(); });
        EXPECT_EQ(nfe->WebServices().Enviar.cStat, c.cStat) << erro;
        EXPECT_TRUE(erro.starts_with(c.xMotivo)) << erro;
        EXPECT_FALSE(nota.Confirmada());
    }
}

TEST_F(RegrasDeNegocio, ASoundNoteIsPassedByItsOwnCheckAndAuthorised) {
    NotaFiscal& nota = NovaNota();
    EXPECT_FALSE(nota.ValidarRegrasdeNegocios());  // not signed yet: no QR code
    EXPECT_EQ(nota.ErroRegrasdeNegocios, "394 - Nota Fiscal sem a informação do QR-Code");
    // Signing is what supplies the QR code, so after it the same check passes and leaves its error
    // text empty.
    nota.Assinar();
    EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios;
    EXPECT_EQ(nota.ErroRegrasdeNegocios, "");
    // ASSERT stops the test here, so Confirmada is never read after a failed send.
    ASSERT_TRUE(Enviar()) << nfe->WebServices().Enviar.xMotivo;
    EXPECT_TRUE(nota.Confirmada());
}

// The machine's zone instead of the state's: under UTC a sale at 21:18 in
// São Paulo would read 00:18 of the next day, three hours ahead.
TEST_F(RegrasDeNegocio, AnEmissionTimeInTheMachinesZoneIsRefused) {
    TTimeZoneConf& fuso = nfe->Configuracoes().WebServices().TimeZoneConf;
    // A manual zone of +00:00 stands for a machine set to UTC in place of the state's zone.
    fuso.ModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    fuso.TimeZoneStr("+00:00");
    NotaFiscal& nota = NovaNota();
    // The emission time is taken from the current time under that zone, not from the São Paulo
    // time NovaNota gives. It therefore reads ahead of the authority's reception time and is
    // refused with 703.
    nota.NFe.Ide.dEmi = DataHoraParaUTC("", Now());
    const std::string erro = Erro([&] { Enviar(); });
    EXPECT_EQ(nfe->WebServices().Enviar.cStat, 703) << erro;
}

// The QR code's hash is the SHA-1 of its parameters and the company's CSC.
TEST_F(RegrasDeNegocio, TheQRCodeMustCarryTheHashOfARegisteredCSC) {
    // The two cases differ only in the id and in the last character of the CSC. Each one expects
    // its own code from the authority.
    const struct {
        const char* idCSC;
        const char* csc;
        int cStat;
    } casos[] = {
        {"1", "0123456789ABCDEF0123456789ABCDEF0124", 464},
        {"2", "0123456789ABCDEF0123456789ABCDEF0123", 462},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.idCSC);
        nfe->NotasFiscais().Clear();
        // Both values are set before the note is made and sent, so that note's QR code is built
        // from them.
        nfe->Configuracoes().Geral().SetIdCSC(c.idCSC);
        nfe->Configuracoes().Geral().SetCSC(c.csc);
        NovaNota();
        const std::string erro = Erro([&] { Enviar(); });
        EXPECT_EQ(nfe->WebServices().Enviar.cStat, c.cStat) << erro;
    }
}

// A number authorised once cannot be authorised again under another key.
TEST_F(RegrasDeNegocio, ANumberAuthorisedUnderAnotherKeyIsADuplicate) {
    NotaFiscal& primeira = NovaNota();
    ASSERT_TRUE(Enviar());
    // The number and key are read before the list is cleared, since `primeira` refers to a note
    // held in that list.
    const int numero = primeira.NFe.Ide.nNF;
    const std::string chave = primeira.NumID();
    nfe->NotasFiscais().Clear();
    NotaFiscal& segunda = NovaNota();
    segunda.NFe.Ide.nNF = numero;
    // Picks a code different from the first note's whatever it was. The key then changes while the
    // number stays the same.
    segunda.NFe.Ide.cNF = primeira.NFe.Ide.cNF == 12345678 ? 23456789 : 12345678;
    // The second send goes out as lot 2.
    const std::string erro = Erro([&] { Enviar(2); });
    EXPECT_EQ(nfe->WebServices().Enviar.cStat, 539) << erro;
    // The authority's own words, naming the key authorised.
    EXPECT_TRUE(erro.starts_with("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe: " + chave +
                                 "][nRec:"))
        << erro;
}

} // namespace
} // namespace webservices

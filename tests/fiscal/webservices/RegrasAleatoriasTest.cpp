// Seeded random orders of a bar as NFC-e: fractional quantities, discounts,
// the service charge, several payments with change. Each written document
// must add up (items to totals, payments less change to the total, read from
// the signed XML), pass the note's own business-rule check and be authorised;
// the same document with one cent out of place is refused by the note's check
// and by the authority with the same official code. The seed is printed;
// PDV_SEMENTE replays a run, PDV_NOTAS sets the number of orders.
#include <random>

#include "tests/fiscal/webservices/WebServicesFixture.h"
#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"
#include "tests/support/SementeTeste.h"

namespace webservices {
namespace {

Currency Centavos(long long c) { return Currency::FromRaw(c * (Currency::Scale / 100)); }

class Sorteio {
public:
    explicit Sorteio(unsigned long semente) : g_(semente) {}
    long long Entre(long long a, long long b) { return std::uniform_int_distribution<long long>(a, b)(g_); }

    // The fixture's items get random quantities, prices, discounts and
    // service charge; the totals and payments are summed from them.
    void Pedido(TNFe& n) {
        TICMSTot& t = n.Total.ICMSTot;
        t.vProd = t.vDesc = t.vOutro = t.vTotTrib = t.vNF = Currency();
        for (TDetCollectionItem& det : n.Det) {
            TProd& p = det.Prod;
            p.qCom = Currency::FromRaw(Entre(10, 5000) * 10);  // 0.010 to 5.000
            p.qTrib = p.qCom;
            p.vUnCom = static_cast<double>(Entre(50, 15000)) / 100;
            p.vUnTrib = p.vUnCom;
            p.vProd = (p.qCom * Currency::FromDouble(p.vUnCom)).Round(2);
            p.vDesc = Entre(0, 2) == 0 ? Centavos(Entre(0, p.vProd.Raw() / 200)) : Currency();
            p.vOutro = Entre(0, 1) == 0 ? (p.vProd * Currency::FromString("0.10")).Round(2) : Currency();
            det.Imposto.vTotTrib = ((p.vProd - p.vDesc) * Currency::FromString("0.1345")).Round(2);
            t.vProd += p.vProd;
            t.vDesc += p.vDesc;
            t.vOutro += p.vOutro;
            t.vTotTrib += det.Imposto.vTotTrib;
        }
        t.vNF = t.vProd - t.vDesc + t.vOutro;
        Pagamentos(n);
    }

private:
    // One to three payments; cash, when it closes the bill, is rounded up to
    // the next five reais and gives change.
    void Pagamentos(TNFe& n) {
        n.pag.Clear();
        n.pag.vTroco = Currency();
        long long falta = n.Total.ICMSTot.vNF.Raw() / 100;
        const int quantos = static_cast<int>(Entre(1, 3));
        const TFormaPagamento formas[] = {fpDinheiro, fpCartaoCredito, fpCartaoDebito};
        for (int i = 0; i < quantos; ++i) {
            TpagCollectionItem& p = n.pag.New();
            p.tPag = formas[Entre(0, 2)];
            if (p.tPag != fpDinheiro) p.tpIntegra = tiPagNaoIntegrado;
            const bool ultimo = i == quantos - 1;
            const long long parte = ultimo ? falta : Entre(0, falta);
            falta -= parte;
            p.vPag = Centavos(parte);
            if (ultimo && p.tPag == fpDinheiro) {
                p.vPag = Centavos((parte + 499) / 500 * 500);
                n.pag.vTroco = p.vPag - Centavos(parte);
            }
        }
    }

    std::mt19937 g_;
};

int QualquerUm(Sorteio& s, int quantos) { return static_cast<int>(s.Entre(0, quantos - 1)); }

// The sums read from the written document, not from the model.
void ConferirSomas(const std::string& xml) {
    const TLeituraNFe d(xml);
    ASSERT_TRUE(d.Valido());
    auto valor = [](const std::string& texto) { return TLeituraNFe::Centavos(texto); };
    long long vProd = 0, vDesc = 0, vOutro = 0, pago = 0;
    for (auto* det : d.Nos("infNFe/det")) {
        vProd += valor(d.Texto("prod/vProd", det));
        if (!d.Texto("prod/vDesc", det).empty()) vDesc += valor(d.Texto("prod/vDesc", det));
        if (!d.Texto("prod/vOutro", det).empty()) vOutro += valor(d.Texto("prod/vOutro", det));
    }
    for (auto* pag : d.Nos("infNFe/pag/detPag")) pago += valor(d.Texto("vPag", pag));
    const std::string troco = d.Texto("infNFe/pag/vTroco");
    const long long vNF = valor(d.Texto("infNFe/total/ICMSTot/vNF"));
    EXPECT_EQ(valor(d.Texto("infNFe/total/ICMSTot/vProd")), vProd);
    EXPECT_EQ(valor(d.Texto("infNFe/total/ICMSTot/vDesc")), vDesc);
    EXPECT_EQ(valor(d.Texto("infNFe/total/ICMSTot/vOutro")), vOutro);
    EXPECT_EQ(vNF, vProd - vDesc + vOutro);
    EXPECT_EQ(pago - (troco.empty() ? 0 : valor(troco)), vNF);
}

class RegrasAleatorias : public WebServicesFixture {
protected:
    bool Enviar(std::int64_t lote) { return nfe->Enviar(lote, false, true, false); }
};

TEST_F(RegrasAleatorias, RandomOrdersAddUpAndOneCentOutOfPlaceIsRefusedAlike) {
    const unsigned long semente = SementeDoTeste("RegrasAleatorias");
    const unsigned long notas = Ambiente("PDV_NOTAS", 15);
    SCOPED_TRACE("semente " + std::to_string(semente));
    Sorteio sorteio(semente);

    struct Quebra {
        int cStat;
        void (*aplicar)(TNFe&, Sorteio&);
    };
    const Quebra quebras[] = {
        {537, [](TNFe& n, Sorteio& s) { n.Det[QualquerUm(s, n.Det.Count())].Prod.vDesc += Centavos(1); }},
        {610, [](TNFe& n, Sorteio&) { n.Total.ICMSTot.vNF += Centavos(1); }},
        {767, [](TNFe& n, Sorteio& s) { n.pag[QualquerUm(s, n.pag.Count())].vPag += Centavos(1); }},
    };
    for (unsigned long i = 0; i < notas; ++i) {
        SCOPED_TRACE("pedido " + std::to_string(i));
        const int itens = static_cast<int>(sorteio.Entre(1, 8));
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota(itens);
        nota.NFe.Ide.nNF = static_cast<int>(1000 + 2 * i);
        sorteio.Pedido(nota.NFe);
        nota.Assinar();
        nota.Validar();
        ConferirSomas(nota.XMLAssinado());
        EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios;
        ASSERT_TRUE(Enviar(2 * i + 1)) << nfe->WebServices().Enviar.xMotivo;

        // The same order under the next number, one cent out of place.
        const Quebra& q = quebras[sorteio.Entre(0, 2)];
        TNFe pedido;
        pedido.Assign(nota.NFe);
        nfe->NotasFiscais().Clear();
        NotaFiscal& quebrada = nfe->NotasFiscais().Add();
        quebrada.NFe.Assign(pedido);
        quebrada.NFe.Ide.nNF += 1;
        quebrada.NFe.procNFe.Assign(TProcNFe());
        q.aplicar(quebrada.NFe, sorteio);
        quebrada.Assinar();
        EXPECT_FALSE(quebrada.ValidarRegrasdeNegocios());
        EXPECT_TRUE(quebrada.ErroRegrasdeNegocios.starts_with(std::to_string(q.cStat) + " - "))
            << quebrada.ErroRegrasdeNegocios;
        Erro([&] { Enviar(2 * i + 2); });
        EXPECT_EQ(nfe->WebServices().Enviar.cStat, q.cStat) << nfe->WebServices().Enviar.xMotivo;
    }
}

}  // namespace
}  // namespace webservices

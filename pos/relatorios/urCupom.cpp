/*
 * Builds the two 80 mm roll layouts once, at construction, from the report module's queries;
 * printing only fills them. Each TRelFonte member is bound to one query, and the report fields
 * read its current row when they print. Recibo reopens the configuration and the order query
 * before preparing and closes both afterwards. preRecibo does the same with the open tab, and its
 * detail band resizes itself row by row. Both share the column header and the closing banner.
 */
#include "pos/relatorios/urCupom.h"

#include "pos/relatorios/uRelComum.h"

using namespace RelComum;

namespace {

// The margins set in Bobina are 2 mm on the left and 4 mm on the right, so 80 − 2 − 4 = 74 mm are
// left for fields.
constexpr double W = 74;  // 80 mm less the margins

// The three headings are 38 + 14 + 22 = 74 mm wide, which is W. The detail fields of both layouts
// use the same x offsets (0, 38, 52), so the values sit under their headings.
void Colunas(TReportSection& s) {
    auto& c = s.CabecalhoColunas(6);
    c.Texto({0, 0, 38, 5}, "Produto").Fonte = Fonte(8, true);
    c.Texto({38, 0, 14, 5}, "x  Qtd", Direita).Fonte = Fonte(8, true);
    c.Texto({52, 0, 22, 5}, "=        Total", Direita).Fonte = Fonte(8, true);
    c.Linha({0, 5.5, W, 0});
}

// "texto ==>  valor", right-aligned.
void Total(TReportBand& b, double y, std::function<TReportValue()> valor, const std::string& modelo) {
    // The field spans the full width and is right-aligned. The # in modelo marks where the value,
    // formatted with two decimals, is placed.
    b.Campo({0, y, W, 4.5}, std::move(valor), TReportFormat::Numero(2), Direita, modelo);
}

// Put in the summary band, so the line and banner print once, after everything else.
void Banner(TReport& r) {
    auto& s = r.Resumo(8);
    s.Linha({0, 1, W, 0});
    s.Texto({0, 2, W, 5}, TfrCupom::Rodape, Centro).Fonte = Fonte(7);
}

} // namespace

// Both layouts are built here and never rebuilt, so any change to a layout belongs in MontaRecibo
// or MontaPreRecibo.
TfrCupom::TfrCupom(Tdmrel& rel)
    : Recibo(Fonte(8)), preRecibo(Fonte(8)), rel_(rel), fConfig_(rel.DMPrincipal().qConfig), fpedido_(rel.qpedido),
      fitens_(rel.qitenspedido), fPedidosPreRecibo_(rel.qPedidosPreRecibo), fPreRecibo_(rel.qPreRecibo) {
    MontaRecibo();
    MontaPreRecibo();
}

// The roll page setup is applied first and the margins are overwritten afterwards; W depends on
// these values.
void TfrCupom::Bobina(TReport& r) {
    r.Pagina = TReportPageSetup::Bobina(80);
    r.Pagina.MargemEsquerda = 2;
    r.Pagina.MargemSuperior = r.Pagina.MargemDireita = r.Pagina.MargemInferior = 4;
}

void TfrCupom::MontaRecibo() {
    TReport& r = Recibo;
    Bobina(r);
    r.NomeDocumento = "Recibo";
    // Per the report module, reopening qpedido also opens its lines and payments, so the item
    // section has rows. DepoisPreparar closes them in reverse order.
    r.AntesPreparar = [this] {
        Reabre(rel_.DMPrincipal().qConfig);
        Reabre(rel_.qpedido);
    };
    r.DepoisPreparar = [this] {
        rel_.qpedido.Close();
        rel_.DMPrincipal().qConfig.Close();
    };
    auto& t = r.Titulo(44);
    t.Campo({0, 0, W, 5}, fConfig_.Campo("EMPRESA"), {}, Centro).Fonte = Fonte(9, true);
    t.Campo({0, 5, W, 4}, fConfig_.Campo("CNPJ"), {}, Centro);
    t.Campo({0, 9, W, 4}, fConfig_.Campo("TELEFONE"), {}, Centro);
    t.Campo({0, 15, W, 5}, fpedido_.Campo("CODIGO"), {}, Centro, "Fechamento Nº #").Fonte = Fonte(10, true);
    t.Campo({0, 21, 37, 4}, fpedido_.Campo("DATA"), TReportFormat::Data(), Esquerda, "Data [ # ]");
    t.Campo({37, 21, 37, 4}, fpedido_.Campo("HORA"), TReportFormat::Hora(), Direita, "Hora [ # ]");
    t.Campo({0, 26, W, 4}, fpedido_.Campo("CLIENTE"), {}, Esquerda, "Cartão/Cliente [ # ]");
    t.Campo({0, 31, W, 4}, fpedido_.Campo("PESSOAS"), {}, Esquerda, "Qtd de Pessoas [ # ]");
    t.Texto({0, 37, W, 5}, "SEM VALOR FISCAL", Centro).Fonte = Fonte(9, true);

    auto& s = r.Secao(&fitens_);
    Colunas(s);
    auto& d = s.Detalhe(4.5);
    d.Campo({0, 0, 38, 4.5}, fitens_.Campo("CUPOM"));
    d.Campo({38, 0, 14, 4.5}, fitens_.Campo("QUANTIDADE"), TReportFormat::Numero(3), Direita);
    d.Campo({52, 0, 22, 4.5}, fitens_.Campo("PTOTAL"), TReportFormat::Numero(2), Direita);
    // Running sum of PTOTAL over the printed lines; the footer shows it as the consumed amount.
    auto& consumido = s.Total(fitens_.Campo("PTOTAL"));

    auto& f = s.Rodape(34);
    f.Linha({0, 0.5, W, 0});
    Total(f, 1, consumido.CampoSoma(), "Consumido ==>  #");
    // Discounts are not itemised on this receipt: the line is fixed.
    f.Texto({0, 5.5, W, 4.5}, "Abatimentos ==>  0,00", Direita);
    Total(f, 10, fpedido_.Campo("APAGAR"), "Valor a Pagar ==>  #");
    Total(f, 14.5, fpedido_.Campo("PAGO"), "Valor Pago ==>  #");
    Total(f, 19, fpedido_.Campo("TROCO"), "TROCO ==>  #");
    Total(f, 23.5, fpedido_.Campo("SERVICO"), "(+) Serviços ==>  #");
    Total(f, 28, fpedido_.Campo("COUVERT"), "(+) Couvert ==>  #");
    Banner(r);
}

void TfrCupom::MontaPreRecibo() {
    TReport& r = preRecibo;
    Bobina(r);
    r.NomeDocumento = "Pré-fechamento";
    r.AntesPreparar = [this] {
        // One timestamp is taken per preparation, so the printed date and hour come from the same
        // instant.
        momento_ = Now();
        Reabre(rel_.qPedidosPreRecibo);
    };
    r.DepoisPreparar = [this] { rel_.qPedidosPreRecibo.Close(); };
    auto& t = r.Titulo(29);
    t.Campo({0, 0, W, 4}, fPedidosPreRecibo_.Campo("CLIENTE"), {}, Esquerda, "Cartão/Cliente [ # ]");
    t.Campo({0, 5, W, 4}, fPedidosPreRecibo_.Campo("QPESSOAS"), {}, Esquerda, "Qtd de Pessoas [ # ]");
    t.Texto({0, 10, W, 5}, "SEM VALOR FISCAL", Centro).Fonte = Fonte(9, true);
    t.Texto({0, 15, W, 5}, "**** PRÉ FECHAMENTO ****", Centro).Fonte = Fonte(9, true);
    t.Campo({0, 21, 37, 4}, [this] { return TReportValue::Data(momento_); }, TReportFormat::Data(), Esquerda,
            "Data [ # ]");
    t.Campo({37, 21, 37, 4}, [this] { return TReportValue::Hora(momento_); }, TReportFormat::Hora(), Direita,
            "Hora [ # ]");

    auto& s = r.Secao(&fPreRecibo_);
    Colunas(s);
    // A line with a note takes the tall band (35 units), one without the short one (20).
    constexpr double kUnidade = 25.4 / 96;
    // kUnidade is one pixel at 96 dpi in millimetres, about 0.2646. So 20 units is about 5.29 mm
    // and 35 units about 9.26 mm.
    auto& d = s.Detalhe(20 * kUnidade);
    d.Campo({0, 0, 38, 4.5}, fPreRecibo_.Campo("PRODUTO"));
    d.Campo({38, 0, 14, 4.5}, fPreRecibo_.Campo("QUANTIDADE"), TReportFormat::Numero(3), Direita);
    d.Campo({52, 0, 22, 4.5}, fPreRecibo_.Campo("PTOTAL"), TReportFormat::Numero(2), Direita);
    auto& obs = d.Campo({3, 4.5, W - 3, 4}, fPreRecibo_.Campo("OBS"));
    obs.Fonte = Fonte(7);
    // Runs for each row and sets both the note's visibility and the band height. A row without OBS
    // therefore never inherits the tall band or the visible note of the row before it.
    d.AntesImprimir = [this, &obs, kUnidade](TReportBand& b) {
        const bool nota = !fPreRecibo_.Valor("OBS").AsString().empty();
        obs.Visivel = [nota] { return nota; };
        b.Altura = (nota ? 35 : 20) * kUnidade;
    };

    // These totals come from the tab query itself, not from sums of the printed lines.
    auto& f = s.Rodape(20);
    f.Linha({0, 0.5, W, 0});
    Total(f, 1, fPedidosPreRecibo_.Campo("CONSUMO"), "Consumido ==>  #");
    Total(f, 5.5, fPedidosPreRecibo_.Campo("TOTAL"), "Valor a Pagar ==>  #");
    Total(f, 10, fPedidosPreRecibo_.Campo("SERVICO"), "(+) Serviços ==>  #");
    Total(f, 14.5, fPedidosPreRecibo_.Campo("VLCOUVERT"), "(+) Couvert ==>  #");
    Banner(r);
}

#pragma once
// Paper and margins of a report, in millimetres. With AlturaPeloConteudo
// the report is one page exactly as tall as its content (receipt rolls).
struct TReportPageSetup {
    double Largura = 210, Altura = 297;
    double MargemEsquerda = 10, MargemSuperior = 10, MargemDireita = 10, MargemInferior = 10;
    bool AlturaPeloConteudo = false;

    static TReportPageSetup A4() { return {}; }
    static TReportPageSetup A4Paisagem() {
        TReportPageSetup p;
        p.Largura = 297;
        p.Altura = 210;
        return p;
    }
    static TReportPageSetup Bobina(double largura) {
        TReportPageSetup p;
        p.Largura = largura;
        p.AlturaPeloConteudo = true;
        return p;
    }
    double LarguraUtil() const { return Largura - MargemEsquerda - MargemDireita; }
};

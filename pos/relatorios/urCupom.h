#pragma once
// The 80 mm roll layouts: the sale receipt Recibo (order qpedido of the
// report module) and the pre-closing bill preRecibo (open tab
// qPedidosPreRecibo). Each is one page as tall as its content.
#include "platform/DateTime.h"
#include "platform/report/Report.h"
#include "pos/relatorios/uRelFonte.h"
#include "pos/relatorios/udmrel.h"

class TfrCupom {
public:
    explicit TfrCupom(Tdmrel& rel);
    TfrCupom(const TfrCupom&) = delete;
    TfrCupom& operator=(const TfrCupom&) = delete;

    // Printing opens TDM.qConfig and qpedido and closes both afterwards.
    TReport Recibo;
    // Printing opens qPedidosPreRecibo (and its lines) and closes it afterwards.
    TReport preRecibo;

    // The banner at the foot of both.
    static constexpr const char* Rodape = "PDV Bares e Restaurantes - Sistema de Gestão";

private:
    void MontaRecibo();
    void MontaPreRecibo();
    static void Bobina(TReport& r);

    Tdmrel& rel_;
    TRelFonte fConfig_, fpedido_, fitens_, fPedidosPreRecibo_, fPreRecibo_;
    TDateTime momento_;
};

/*
 * Registers factories for two named views. Each builds its form with a struct of callbacks that
 * read the main form's state, or call its actions, at call time. The lambdas capture principal by
 * reference, so it must outlive every registered factory and every view they build.
 */
#include "pos/uRegistro.h"

#include <memory>

#include "pos/uFormularios.h"
#include "pos/uMapaPedidos.h"
#include "pos/uPrincipal.h"
#include "pos/uVendaRapida.h"

void RegistraVisoesEFormularios(TfPrincipal& principal) {
    RegistraVisao("TfVendaRapida", [&principal](QWidget* pai) -> std::unique_ptr<QWidget> {
        TVendaRapidaPrincipal p;
        p.vtipovenda = [&principal] { return principal.vtipovenda; };
        p.btnMapaPedidosClick = [&principal] { principal.btnMapaPedidosClick(); };
        return std::make_unique<TfVendaRapida>(std::move(p), pai);
    });
    RegistraVisao("TfMapaPedidos", [&principal](QWidget* pai) -> std::unique_ptr<QWidget> {
        TMapaPedidosPrincipal p;
        p.vcaixaaberto = [&principal] { return principal.vcaixaaberto; };
        p.VendaRapidaDoMapa = [&principal] { return principal.VendaRapidaDoMapa(); };
        return std::make_unique<TfMapaPedidos>(std::move(p), pai);
    });
}

/*
 * Builds the factories by which the main window and the management menu create screens from a
 * class name. Views are widgets registered with RegistraVisao; forms are dialogs registered with
 * RegistraFormulario and built on the global DM and, for reports, dmrel. Every factory is a lambda
 * run only when its screen is opened, so the data-module checks and every read of the main
 * window's fields happen at that moment. The screen sees the window's current values, not those at
 * start-up. Because the lambdas capture the TfPrincipal by reference, the main window must outlive
 * every screen these factories create.
 */
#include "app/uRegistro.h"

#include <functional>
#include <memory>
#include <string>

#include "backoffice/cadastros/cadProdutos.h"
#include "backoffice/cadastros/cad_fiscal.h"
#include "backoffice/cadastros/cadAcabamento.h"
#include "backoffice/cadastros/cadConvenios.h"
#include "backoffice/cadastros/cadFormasPagto.h"
#include "backoffice/cadastros/cadGarcon.h"
#include "backoffice/cadastros/cadImpressoras.h"
#include "backoffice/cadastros/cadCliente.h"
#include "backoffice/cadastros/cadFornecedores.h"
#include "backoffice/cadastros/cadGrupos.h"
#include "backoffice/cadastros/cadUsuarios.h"
#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/estoque/cadEntrada.h"
#include "backoffice/estoque/uImportaNCM.h"
#include "backoffice/financeiro/cadApagar.h"
#include "backoffice/nfce/envioemail.h"
#include "backoffice/nfce/uPesqNFCe.h"
#include "backoffice/dashboard/uDashBoard.h"
#include "backoffice/relatorios/uFiltraFichaProd.h"
#include "backoffice/relatorios/uconsCancelamentos.h"
#include "backoffice/relatorios/uconsComGarcon.h"
#include "backoffice/relatorios/uconsCompras.h"
#include "backoffice/relatorios/uconsMaisVendidos.h"
#include "backoffice/relatorios/uconsPerdas.h"
#include "platform/Exception.h"
#include "pos/caixa/urel_caixa.h"
#include "pos/core/uFormularios.h"
#include "pos/core/udm.h"
#include "pos/mapa/uMapaPedidos.h"
#include "pos/principal/uPrincipal.h"
#include "pos/receb/uRecebimento.h"
#include "pos/relatorios/udmrel.h"
#include "pos/vendas/uVendaRapida.h"

namespace {

// Opens the payment of a tab with the main window's state.
std::function<void(int)> AbreRecebimento(TfPrincipal& principal) {
    // Each call builds a fresh TRecebimentoPrincipal whose accessors go back to the main window
    // when the payment screen calls them. A receipt number set through DefineRecibo lands in
    // principal.vrecibo, where the next read of vrecibo finds it.
    return [&principal](int cliente) {
        TRecebimentoPrincipal r;
        r.vrecibo = [&principal] { return principal.vrecibo; };
        r.DefineRecibo = [&principal](const std::string& v) { principal.vrecibo = v; };
        r.vusucod = [&principal] { return principal.vusucod; };
        ExibeRecebimento(cliente, std::move(r), &principal);
    };
}

// A back-office form made on the one data module.
template <class TForm>
void RegistraDoDM(const char* classe) {
    // DM is checked on each opening, not at registration. A missing module then throws a readable
    // Exception instead of dereferencing a null pointer.
    RegistraFormulario(classe, [](QWidget* dono) -> std::unique_ptr<QDialog> {
        if (!DM) throw Exception("Módulo de dados não criado");
        return std::make_unique<TForm>(*DM, dono);
    });
}

// A report screen, made on the data module and the report module.
template <class Tela>
void RegistraRelatorio(const char* classe) {
    // Report screens take both modules, as in Tfrel_caixa(*DM, *dmrel, dono), so either one being
    // absent stops the opening with the same kind of Exception.
    RegistraFormulario(classe, [](QWidget* dono) -> std::unique_ptr<QDialog> {
        if (!DM || !dmrel) throw Exception("Módulos de dados não criados");
        return std::make_unique<Tela>(*DM, *dmrel, dono);
    });
}

} // namespace

// The strings are the keys by which callers ask for a screen, so each must match the caller's
// name, not the C++ class. "TfCadNCM" below opens TfImportaNCM.
void RegistraVisoesEFormularios(TfPrincipal& principal) {
    RegistraVisao("TfVendaRapida", [&principal](QWidget* pai) -> std::unique_ptr<QWidget> {
        TVendaRapidaPrincipal p;
        // vtipovenda is read anew on every call, so a sale type changed in the main window after
        // the view was made is still seen.
        p.vtipovenda = [&principal] { return principal.vtipovenda; };
        p.btnMapaPedidosClick = [&principal] { principal.btnMapaPedidosClick(); };
        p.AbreRecebimento = AbreRecebimento(principal);
        return std::make_unique<TfVendaRapida>(std::move(p), pai);
    });
    RegistraVisao("TfMapaPedidos", [&principal](QWidget* pai) -> std::unique_ptr<QWidget> {
        TMapaPedidosPrincipal p;
        p.vcaixaaberto = [&principal] { return principal.vcaixaaberto; };
        p.VendaRapidaDoMapa = [&principal] { return principal.VendaRapidaDoMapa(); };
        p.AbreRecebimento = AbreRecebimento(principal);
        return std::make_unique<TfMapaPedidos>(std::move(p), pai);
    });
    RegistraDoDM<TfcadConfiguracao>("TfcadConfiguracao");
    RegistraRelatorio<Tfrel_caixa>("Tfrel_caixa");
    RegistraDoDM<TfcadProdutos>("TfcadProdutos");
    RegistraDoDM<Tfcad_fiscal>("Tfcad_fiscal");
    RegistraDoDM<TfcadAcabamento>("TfcadAcabamento");
    RegistraDoDM<TfcadGarcon>("TfcadGarcon");
    RegistraDoDM<TfcadFormasPagto>("TfcadFormasPagto");
    RegistraDoDM<TfcadConvenios>("TfcadConvenios");
    RegistraDoDM<TfcadImpressoras>("TfcadImpressoras");
    RegistraDoDM<TfcadUsuarios>("TfcadUsuarios");
    RegistraDoDM<TfcadGrupos>("TfcadGrupos");
    RegistraDoDM<TfcadCliente>("TfcadCliente");
    RegistraDoDM<TfcadFornecedores>("TfcadFornecedores");
    RegistraDoDM<TfcadEntrada>("TfcadEntrada");
    // The payables form gets the register state as accessors, reading vcaixaaberto and vncaixa
    // when it needs them rather than copies taken when it opens.
    RegistraFormulario("TfcadApagar", [&principal](QWidget* dono) -> std::unique_ptr<QDialog> {
        if (!DM) throw Exception("Módulo de dados não criado");
        TCaixaApagar caixa;
        caixa.vcaixaaberto = [&principal] { return principal.vcaixaaberto; };
        caixa.vncaixa = [&principal] { return principal.vncaixa; };
        return std::make_unique<TfcadApagar>(*DM, std::move(caixa), dono);
    });
    // The menu's "Tabela NCM" opens the approximate-tax table import.
    RegistraDoDM<TfImportaNCM>("TfCadNCM");
    RegistraDoDM<TfPesqNFCe>("TfPesqNFCe");
    RegistraDoDM<Tfenvioemail>("Tfenvioemail");
    RegistraRelatorio<TfconsPerdas>("TfconsPerdas");
    RegistraRelatorio<TfconsCancelamentos>("TfconsCancelamentos");
    RegistraRelatorio<TfconsMaisVendidos>("TfconsMaisVendidos");
    RegistraRelatorio<TfconsCompras>("TfconsCompras");
    RegistraRelatorio<TfconsComGarcon>("TfconsComGarcon");
    RegistraDoDM<TfFiltraFichaProd>("TfFiltraFichaProd");
    // The lambda gives the dashboard the open register number, or 0 when none is open. With
    // vcaixaaberto "S" and vncaixa 12 it returns 12; with "N" it returns 0 whatever vncaixa holds.
    RegistraVisao("TfDashBoard", [&principal](QWidget* pai) -> std::unique_ptr<QWidget> {
        if (!DM) throw Exception("Módulo de dados não criado");
        return std::make_unique<TfDashBoard>(
            *DM, [&principal] { return principal.vcaixaaberto == "S" ? principal.vncaixa : 0; }, pai);
    });
}

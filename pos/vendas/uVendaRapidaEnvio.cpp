#include "pos/vendas/uVendaRapida.h"

#include <QLineEdit>
#include <QUuid>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextoDoCampo.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uLancaVenda.h"
#include "pos/core/udm.h"
#include "pos/vendas/uCancelamento.h"

namespace {

template <class F>
void Chama(const std::function<F>& funcao, const char* nome) {
    if (!funcao) throw ENaoImplementado(nome);
}

// The prices of the products changed since they were put on the list: the
// list now shows what was going to be charged, and nothing was stored.
class EPrecoMudou : public Exception {
public:
    using Exception::Exception;
};

// "1 x COCA LATA (R$ 6,00); 2 x AGUA (R$ 7,00)": open lines of a tab (as
// TComandaAberta::Linhas reads them) for a message, the first few of them,
// and their sum.
constexpr int LinhasNoAviso = 8;

std::string DescreveLinhas(const std::vector<const TDbValue*>& linhas, const TDbFieldDefs& defs) {
    const int quantidade = defs.IndexOf("QUANTIDADE"), cupom = defs.IndexOf("CUPOM"), ptotal = defs.IndexOf("PTOTAL");
    std::string texto;
    Currency soma;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const TDbValue* l = linhas[i];
        soma += l[ptotal].AsCurrency();
        if (i < LinhasNoAviso)
            texto += (i ? "; " : "") + FormataNumero(l[quantidade].AsDouble(), 3) + " x " + l[cupom].AsString() +
                     " (" + FormatBR::Moeda(l[ptotal].AsCurrency()) + ")";
    }
    if (linhas.size() > LinhasNoAviso)
        texto += " e mais " + std::to_string(linhas.size() - LinhasNoAviso) + " itens";
    return texto + ", " + FormatBR::Moeda(soma) + " ao todo";
}

} // namespace

void TfVendaRapida::btnProcessarClick() {
    ExecutaComGuarda([this] { Processa(); });
}

// A list that cannot be saved stays on screen with the reason shown, so
// nothing the cashier typed is lost; the payment step then does not follow.
void TfVendaRapida::Processa() {
    TVendaLancada lancada;
    try {
        ConfereComanda();
        const std::vector<TLinhaVenda> linhas = IdentificaLinhas();
        if (auto pessoas = comanda.Pessoas(vcodcli)) edtpessoas->setText(QString::number(*pessoas));
        lancada = GravaItens(linhas);
    } catch (const Exception& e) {
        // After a lost connection the commit may have reached the server: the
        // lines keep their identities, so processing them again stores each
        // at most once.
        const std::optional<std::string> perda = envio_.Falhou(DM->transacao, e);
        if (dynamic_cast<const EPrecoMudou*>(&e)) {
            AtualizaLinhas();
            CarregaProdutos(tabgrupos.FieldByName("codigo").AsInteger());
            Dialogs().ShowMessage(e.Message());
        } else if (dynamic_cast<const EComandaInexistente*>(&e)) {
            Dialogs().ShowMessage(e.Message());
            edtCodCli->setFocus();
        } else if (perda)
            Mensagem(1, "Erro ao processar pedido.\r" + *perda);
        else if (RecusaCaixaFechado(e))
            Dialogs().ShowMessage("Abra o caixa!");  // as the main window's view buttons answer
        else
            Mensagem(1, "Erro ao processar pedido.\r" + e.Message());
        return;
    }
    std::set<std::string> desta;
    for (const TLinhaVenda& linha : LinhasDaVenda(NumerosDosItens())) desta.insert(linha.Lancamento);
    LimpaItens();
    Prossegue(desta, lancada.Aviso);
}

std::vector<TLinhaVenda> TfVendaRapida::LinhasDaVenda(const std::vector<int>& itens) const {
    std::vector<TLinhaVenda> linhas;
    const auto& defs = tabItens.FieldDefs();
    const int item = defs.IndexOf("item"), cupom = defs.IndexOf("cupom"), codprod = defs.IndexOf("codprod"),
              quant = defs.IndexOf("quant"), obs = defs.IndexOf("obs"), acrescimo = defs.IndexOf("acrescimo"),
              lancamento = defs.IndexOf("lancamento"), comandas = defs.IndexOf("comandas");
    for (int i = 0; tabItens.Active() && i < tabItens.RecordCount(); ++i) {
        const TDbValue* linha = tabItens.RowAt(i);
        if (std::find(itens.begin(), itens.end(), linha[item].AsInteger()) == itens.end()) continue;
        const std::string identidade = linha[lancamento].AsString();
        linhas.push_back(TLinhaVenda{linha[item].AsInteger(), linha[cupom].AsString(), linha[codprod].AsInteger(),
                                     Currency::FromDouble(linha[quant].AsDouble()).Round(3), linha[obs].AsString(),
                                     linha[acrescimo].AsCurrency(), identidade, linha[comandas].AsString(),
                                     !identidade.empty()});
    }
    return linhas;
}

std::vector<TLinhaVenda> TfVendaRapida::IdentificaLinhas() {
    if (!tabItens.Active()) return {};
    std::set<std::string> enviadas;
    for (const TLinhaVenda& linha : LinhasDaVenda(NumerosDosItens()))
        if (linha.Enviada) enviadas.insert(linha.Lancamento);
    const auto& defs = tabItens.FieldDefs();
    const int lancamento = defs.IndexOf("lancamento"), comandas = defs.IndexOf("comandas");
    // The tab this send goes to joins those of the line's earlier sends.
    const std::string destino = ComandaMarcada(vcodcli);
    for (int i = 0; i < tabItens.RecordCount(); ++i) {
        const bool nova = tabItens.RowAt(i)[lancamento].AsString().empty();
        std::string enviadaPara = tabItens.RowAt(i)[comandas].AsString();
        if (!nova && enviadaPara.find(destino) != std::string::npos) continue;
        if (!enviadaPara.empty()) enviadaPara.pop_back();  // ",0," + ",5," = ",0,5,"
        tabItens.SetRecNo(i + 1);
        tabItens.Edit();
        if (nova)
            tabItens.FieldByName("lancamento").SetString(
                QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
        tabItens.FieldByName("comandas").SetString(enviadaPara + destino);
        tabItens.Post();
    }
    std::vector<TLinhaVenda> linhas = LinhasDaVenda(NumerosDosItens());
    for (TLinhaVenda& linha : linhas) linha.Enviada = enviadas.contains(linha.Lancamento);
    return linhas;
}

// Every line, in item order, committed together, each at most once (see LancaVenda).
TVendaLancada TfVendaRapida::GravaItens(const std::vector<TLinhaVenda>& linhas) {
    // A sale goes only to a register open now (another terminal may have closed it).
    CaixaParaLancamento(DM->Banco, DM->transacao);
    const TDestinoLinha destino{vcodcli, vCodGarcon, LeInteiro(TextoDoCampo(edtMesa)), LeInteiro(TextoDoCampo(edtpessoas))};
    TVendaLancada lancada = LancaVenda(comanda, linhas, destino, envio_);
    ConfereUnitarios(lancada.Novas);
    const std::string itens = linhas.size() == 1 ? "do item " + linhas.front().Cupom
                                                  : "de " + std::to_string(linhas.size()) + " itens";
    TGravacaoDe::Registro("A venda " + itens + " na comanda " + std::to_string(vcodcli), true,
                          "Processe a venda de novo: os itens já gravados não o serão duas vezes.")
        .Descreve(DM->transacao);
    DM->transacao.CommitRetaining();
    return lancada;
}

// The lines just stored are at the prices the list shows, or nothing is
// stored: a price changed in the products form since a line was put on the
// list (the tile still showed the old one) takes the line to the new price,
// and the cashier is told before anything is charged.
void TfVendaRapida::ConfereUnitarios(const std::map<std::string, TLancamentoGravado>& novas) {
    const auto& defs = tabItens.FieldDefs();
    const int lancamento = defs.IndexOf("lancamento"), punit = defs.IndexOf("punit"), cupom = defs.IndexOf("cupom");
    std::string mudancas;
    for (int i = 0; i < tabItens.RecordCount(); ++i) {
        const TDbValue* linha = tabItens.RowAt(i);
        const auto nova = novas.find(linha[lancamento].AsString());
        if (nova == novas.end()) continue;
        const Currency antes = Currency::FromDouble(linha[punit].AsDouble()).Round(2);
        const Currency agora = nova->second.Unitario;
        if (antes == agora) continue;
        mudancas += (mudancas.empty() ? "" : "; ") + linha[cupom].AsString() + " de " + FormatBR::Moeda(antes) +
                    " para " + FormatBR::Moeda(agora);
        tabItens.SetRecNo(i + 1);
        tabItens.Edit();
        tabItens.FieldByName("punit").SetDouble(agora.ToDouble());
        tabItens.Post();
    }
    if (!mudancas.empty())
        throw EPrecoMudou("O preço mudou no cadastro de produtos: " + mudancas +
                          ". A lista mostra agora os novos valores (total " + FormatBR::Moeda(Total()) +
                          "); nada foi gravado. Confira com o cliente e processe o pedido de novo (F12).");
}

// The open lines of the tab other than this sale's (`desta`): left unpaid by
// an earlier sale or booked by another terminal.
std::vector<const TDbValue*> TfVendaRapida::LinhasDeOutrasVendas(TDbQuery& linhas, const std::set<std::string>& desta) {
    std::vector<const TDbValue*> outras;
    const int lancamento = linhas.FieldDefs().IndexOf("LANCAMENTO");
    for (int i = 0; i < linhas.RecordCount(); ++i)
        if (!desta.contains(linhas.RowAt(i)[lancamento].AsString())) outras.push_back(linhas.RowAt(i));
    return outras;
}

void TfVendaRapida::Prossegue(const std::set<std::string>& desta, const std::string& aviso) {
    Chama(principal_.vtipovenda, "Tipo de venda");
    Chama(principal_.btnMapaPedidosClick, "Mapa de pedidos");
    const std::string comandaNome =
        "A comanda " + std::to_string(vcodcli) + (vnomecli.empty() ? "" : " (" + vnomecli + ")");
    if (principal_.vtipovenda() != 1) {
        if (!aviso.empty()) Dialogs().ShowMessage(aviso);
        principal_.btnMapaPedidosClick();
        return;
    }
    if (!comanda.Pessoas(vcodcli)) {
        // After a retry that found the lines moved, closed or cancelled, an
        // empty tab is what the message already told, not a fault.
        if (!aviso.empty()) {
            Dialogs().ShowMessage(aviso + " " + comandaNome + " ficou sem itens em aberto: não há o que receber nela.");
            edtcodprod->setFocus();
            return;
        }
        Dialogs().ShowMessage("Venda não encontrada! Acessar Mapa de Pedidos!");
        principal_.btnMapaPedidosClick();
        return;
    }
    if (!aviso.empty()) Dialogs().ShowMessage(aviso);
    Chama(principal_.AbreRecebimento, "Recebimento");
    // What the payment asks beyond this sale is shown before it asks.
    if (const auto outras = LinhasDeOutrasVendas(comanda.Linhas(vcodcli), desta); !outras.empty())
        Dialogs().ShowMessage(comandaNome + " já tinha itens em aberto, que este recebimento também cobra: " +
                              DescreveLinhas(outras, comanda.Linhas().FieldDefs()) + ".");
    comanda.Linhas().Close();
    principal_.AbreRecebimento(vcodcli);
    // Closed without payment: the lines stay stored on the tab, and the
    // cashier, whose screen is empty now, is told where.
    TDbQuery& abertas = comanda.Linhas(vcodcli);
    if (!abertas.IsEmpty())
        Dialogs().ShowMessage(comandaNome + " continua aberta com " +
                              DescreveLinhas(LinhasDeOutrasVendas(abertas, {}), abertas.FieldDefs()) +
                              ". Esses itens serão cobrados no próximo recebimento desta comanda.");
    abertas.Close();
    edtcodprod->setFocus();
}

void TfVendaRapida::btnCancelarClick() {
    ExecutaComGuarda([this] {
        TfCancelamento dialogo(NumerosDosItens(), this);
        ExibeModal(dialogo);
        const auto& escolha = dialogo.Resultado();
        if (!escolha) return;
        if (!CancelaGravados(escolha->VendaInteira ? NumerosDosItens() : std::vector<int>{escolha->Item})) return;
        if (escolha->VendaInteira)
            LimpaItens();
        else
            ExcluiItem(escolha->Item);
    });
}

// Lines among `itens` sent to a save whose answer was lost may be stored: the
// server is asked where before they leave the screen. Those open on a tab are
// cancelled there too when the cashier says so, with the supervisor password
// as any cancellation of a tab's line; those in a closed order are told.
// False when the cashier keeps them (the screen stays as it is).
bool TfVendaRapida::CancelaGravados(const std::vector<int>& itens) {
    const TGravadosDaVenda gravados = GravadosDaVenda(comanda, LinhasDaVenda(itens), envio_);
    if (gravados.Gravadas.empty()) return true;
    if (!gravados.Abertos) {
        Dialogs().ShowMessage(gravados.Aviso);
        return true;
    }
    if (!Dialogs().Ask(gravados.Aviso + "\rCancelar também na comanda os itens gravados nela?", "Exclusão"))
        return false;
    TfSenhaMaster senha(this);
    ExibeModal(senha);
    if (!senha.Confirmada()) return false;
    ::CancelaGravados(comanda, gravados.Gravadas);
    TGravacaoDe::Registro("O cancelamento na comanda " + std::to_string(vcodcli) + " dos itens gravados da venda",
                          false, "Cancele-os de novo.")
        .Descreve(DM->transacao);
    DM->transacao.CommitRetaining();
    return true;
}

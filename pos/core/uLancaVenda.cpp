#include "pos/core/uLancaVenda.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>

#include "platform/Exception.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/uGravacaoUnica.h"

namespace {

// The columns of a new line of the tab, in the order LancaVenda gives them.
const std::vector<std::string> ColunasItem = {"CLIENTE", "GARCON", "PRODUTO", "QUANTIDADE",
                                              "MESA", "PESSOAS", "OBS", "ACRESCIMO", "LANCAMENTO"};

// "1", "1 e 2", "1, 2 e 3": the items, each as `rotulo` writes it.
std::string ListaDeItens(const std::vector<int>& itens, const std::function<std::string(int)>& rotulo) {
    std::string texto;
    for (size_t i = 0; i < itens.size(); ++i)
        texto += (i == 0 ? "" : i + 1 == itens.size() ? " e " : ", ") + rotulo(itens[i]);
    return texto;
}

std::string Numero(int item) { return std::to_string(item); }

// "o item 1", "os itens 1 e 2", "os itens 1, 2 e 3".
std::string OsItens(const std::vector<int>& itens, const std::function<std::string(int)>& rotulo = Numero) {
    return (itens.size() == 1 ? "o item " : "os itens ") + ListaDeItens(itens, rotulo);
}

// The singular or the plural form, for `n` items.
const char* Conforme(size_t n, const char* um, const char* varios) { return n == 1 ? um : varios; }

std::string Maiuscula(std::string texto) {
    if (!texto.empty()) texto[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(texto[0])));
    return texto;
}

// The identity of each line sent in doubt, with its item number.
std::map<std::string, int> Enviadas(const std::vector<TLinhaVenda>& linhas) {
    std::map<std::string, int> enviadas;
    for (const TLinhaVenda& l : linhas)
        if (l.Enviada && !l.Lancamento.empty()) enviadas[l.Lancamento] = l.Item;
    return enviadas;
}

// What the server holds of the lines sent in doubt, wherever they went.
std::map<std::string, TLancamentoGravado> Procurados(TComandaAberta& comanda,
                                                     const std::map<std::string, int>& enviadas,
                                                     const TGravacaoUnica& envio) {
    return envio.Pergunta<std::map<std::string, TLancamentoGravado>>([&] {
        std::vector<std::string> identidades;
        for (const auto& enviada : enviadas) identidades.push_back(enviada.first);
        return comanda.Lancados(identidades);
    });
}

// The items of the screen a lost answer left stored, by where the server
// has them: a tab (order 0) or a closed order.
using TOndeGravados = std::map<std::pair<int, int>, std::vector<int>>;

TOndeGravados PorOnde(const std::map<std::string, TLancamentoGravado>& gravadas,
                      const std::map<std::string, int>& itens) {
    TOndeGravados onde;
    for (const auto& [lancamento, gravada] : gravadas)
        onde[{gravada.Cliente, gravada.Pedido}].push_back(itens.at(lancamento));
    for (auto& lugar : onde) std::sort(lugar.second.begin(), lugar.second.end());
    return onde;
}

// The lines among `gravadas` for which `escolhe` holds.
std::map<std::string, TLancamentoGravado> Separa(
    const std::map<std::string, TLancamentoGravado>& gravadas,
    const std::function<bool(const std::pair<const std::string, TLancamentoGravado>&)>& escolhe) {
    std::map<std::string, TLancamentoGravado> parte;
    for (const auto& g : gravadas)
        if (escolhe(g)) parte.insert(g);
    return parte;
}

// "O item 3, gravado na comanda 5", the start of a message's part.
std::string GravadosNaComanda(int cliente, const std::vector<int>& itens) {
    return Maiuscula(OsItens(itens)) + Conforme(itens.size(), ", gravado", ", gravados") + " na comanda " +
           std::to_string(cliente);
}

// "O item 3, gravado na comanda 5, já foi fechado no pedido 12", a closed
// order's part of a message.
std::string FechadosNoPedido(int cliente, int pedido, const std::vector<int>& itens) {
    return GravadosNaComanda(cliente, itens) + Conforme(itens.size(), ", já foi fechado", ", já foram fechados") +
           " no pedido " + std::to_string(pedido);
}

// "O item 2 (REFRI LATA) foi cancelado no terminal 2 por MARIA em
// 14/12/2026 às 21:40:05 depois do envio e não foi lançado de novo.", one
// sentence a line someone cancelled since the send (on another tab than the
// screen's, it is named).
std::string AvisoDeCancelado(int item, const std::string& cupom, const TLancamentoGravado& linha, int cliente) {
    const TCancelamentoLinha& c = *linha.Cancelamento;
    return " O item " + std::to_string(item) + " (" + cupom + ") foi cancelado" +
           (linha.Cliente != cliente ? " na comanda " + std::to_string(linha.Cliente) : "") +
           NoTerminalPorQuando(c.Terminal, c.Responsavel, c.Data, c.Hora) +
           " depois do envio e não foi lançado de novo.";
}

// "Os itens 1 (COCA LATA) e 2 (X-BURGUER) foram recebidos na venda 900, que
// foi excluída no terminal 2 por MARIA em 15/12/2026 às 02:40:05 depois do
// envio, e não foram lançados de novo.", the lines a deleted sale held (of
// another tab than the screen's, it is named).
std::string AvisoDeExcluidos(const std::vector<int>& itens, const std::map<int, std::string>& cupons,
                             const TLancamentoGravado& linha, int cliente) {
    const TExclusaoDaLinha& e = *linha.Exclusao;
    const size_t n = itens.size();
    return " " + Maiuscula(OsItens(itens, [&](int item) { return std::to_string(item) + " (" + cupons.at(item) + ")"; })) +
           Conforme(n, " foi recebido", " foram recebidos") + " na venda " + std::to_string(e.Pedido) +
           (linha.Cliente != cliente ? " da comanda " + std::to_string(linha.Cliente) : "") +
           ", que foi excluída" + NoTerminalPorQuando(e.Terminal, e.Responsavel, e.Data, e.Hora) +
           " depois do envio, e " + Conforme(n, "não foi lançado", "não foram lançados") + " de novo.";
}

// The lines someone cancelled or deleted with their sale since the send, a
// sentence each line or sale, and what the cashier may do about them.
std::string AvisoDeDesfeitos(const std::map<std::string, TLancamentoGravado>& desfeitas,
                             const std::map<std::string, int>& itens, const std::map<int, std::string>& cupons,
                             int cliente) {
    std::map<int, const TLancamentoGravado*> cancelados;
    std::map<int, std::pair<const TLancamentoGravado*, std::vector<int>>> porVenda;
    for (const auto& [lancamento, linha] : desfeitas) {
        const int item = itens.at(lancamento);
        if (linha.Cancelamento) {
            cancelados[item] = &linha;
            continue;
        }
        auto& venda = porVenda[linha.Exclusao->Pedido];
        venda.first = &linha;
        venda.second.push_back(item);
    }
    std::string aviso;
    for (const auto& [item, linha] : cancelados) aviso += AvisoDeCancelado(item, cupons.at(item), *linha, cliente);
    for (auto& [pedido, venda] : porVenda) {
        std::sort(venda.second.begin(), venda.second.end());
        aviso += AvisoDeExcluidos(venda.second, cupons, *venda.first, cliente);
    }
    if (desfeitas.empty()) return aviso;
    return aviso + Conforme(desfeitas.size(), " Se o cliente ainda quer o item, lance-o de novo como um item novo.",
                            " Se o cliente ainda quer esses itens, lance-os de novo como itens novos.");
}

// What a retry found stored and did with it: the lines on the screen's tab
// skipped, those on another open tab its own sends used moved to the
// screen's, those already in a closed order neither moved nor booked again,
// those someone moved to another tab since (`deixados`) left there, and
// those someone cancelled or deleted with their sale since (told in
// `desfeitos`) not booked again.
std::string AvisoDeRetomada(const TOndeGravados& onde, const TOndeGravados& deixados, const std::string& desfeitos,
                            size_t gravadas, size_t linhas, int cliente) {
    const bool todo = gravadas == linhas;
    std::string aviso = todo ? "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo."
                             : "Parte do pedido já estava gravada: a conexão caiu depois de o servidor gravá-la.";
    for (const auto& [lugar, itens] : onde) {
        const auto [comanda, pedido] = lugar;
        if (pedido != 0)
            aviso += " " + FechadosNoPedido(comanda, pedido, itens) +
                     Conforme(itens.size(), " e não foi lançado de novo.", " e não foram lançados de novo.");
        else if (comanda != cliente)
            aviso += " " + GravadosNaComanda(comanda, itens) +
                     Conforme(itens.size(), ", foi passado", ", foram passados") + " para a comanda " +
                     std::to_string(cliente) + ".";
    }
    for (const auto& [lugar, itens] : deixados)
        aviso += " " + Maiuscula(OsItens(itens)) + Conforme(itens.size(), " está", " estão") + " na comanda " +
                 std::to_string(lugar.first) + Conforme(itens.size(), ": foi passado", ": foram passados") +
                 " para lá depois do envio e " + Conforme(itens.size(), "ficou", "ficaram") + " lá, sem " +
                 Conforme(itens.size(), "ser lançado", "serem lançados") + " de novo.";
    return aviso + desfeitos +
           (todo ? " Nada foi lançado em dobro." : " Foram lançados só os itens que faltavam; nada foi lançado em dobro.");
}

bool Desfeita(const std::pair<const std::string, TLancamentoGravado>& g) { return g.second.Desfeito(); }

} // namespace

std::string ComandaMarcada(int cliente) { return "," + std::to_string(cliente) + ","; }

TVendaLancada LancaVenda(TComandaAberta& comanda, const std::vector<TLinhaVenda>& linhas, const TDestinoLinha& destino,
                         const TGravacaoUnica& envio) {
    const std::map<std::string, int> enviadas = Enviadas(linhas);
    TVendaLancada feito;
    feito.JaGravadas = Procurados(comanda, enviadas, envio);
    // The lines someone moved to another open tab since the send: left there.
    std::set<std::string> deixadas;
    std::vector<std::string> novas;
    for (const TLinhaVenda& linha : linhas) {
        const auto gravada = feito.JaGravadas.find(linha.Lancamento);
        if (gravada == feito.JaGravadas.end()) {
            comanda.Inclui(ColunasItem, {destino.Cliente, destino.Garcon, linha.Produto, linha.Quantidade,
                                         destino.Mesa, destino.Pessoas, linha.Obs, linha.Acrescimo, linha.Lancamento});
            novas.push_back(linha.Lancamento);
            continue;
        }
        const int onde = gravada->second.Cliente;
        // Cancelled or deleted with its sale since the send: not booked again
        // (the cashier is told); closed into an order or on this tab: stays.
        if (gravada->second.Desfeito() || gravada->second.Pedido != 0 || onde == destino.Cliente) continue;
        // Only a tab this line's own sends used is the retry's to leave:
        // someone moved it since to the tab it is on, and it stays there.
        if (linha.Comandas.find(ComandaMarcada(onde)) == std::string::npos)
            deixadas.insert(linha.Lancamento);
        else if (!comanda.MudaLancamento(linha.Lancamento, onde, destino))
            throw Exception("Item da comanda " + std::to_string(onde) +
                            " alterado durante o lançamento; processe o pedido de novo.");
    }
    feito.Novas = comanda.Lancados(novas);
    if (feito.JaGravadas.empty()) return feito;
    std::map<int, std::string> cupons;
    for (const TLinhaVenda& linha : linhas) cupons[linha.Item] = linha.Cupom;
    const auto vivas = Separa(feito.JaGravadas, [](const auto& g) { return !Desfeita(g); });
    feito.Aviso = AvisoDeRetomada(
        PorOnde(Separa(vivas, [&](const auto& g) { return !deixadas.contains(g.first); }), enviadas),
        PorOnde(Separa(vivas, [&](const auto& g) { return deixadas.contains(g.first); }), enviadas),
        AvisoDeDesfeitos(Separa(feito.JaGravadas, Desfeita), enviadas, cupons, destino.Cliente),
        feito.JaGravadas.size(), linhas.size(), destino.Cliente);
    return feito;
}

TGravadosDaVenda GravadosDaVenda(TComandaAberta& comanda, const std::vector<TLinhaVenda>& linhas,
                                 const TGravacaoUnica& envio) {
    const std::map<std::string, int> enviadas = Enviadas(linhas);
    TGravadosDaVenda gravados;
    if (enviadas.empty()) return gravados;
    // Lines someone cancelled or deleted with their sale since are gone
    // already: nothing to ask about them.
    gravados.Gravadas = Separa(Procurados(comanda, enviadas, envio), [](const auto& g) { return !Desfeita(g); });
    if (gravados.Gravadas.empty()) return gravados;
    gravados.Aviso = "A conexão caiu depois de o servidor gravar itens desta venda.";
    for (const auto& [lugar, numeros] : PorOnde(gravados.Gravadas, enviadas)) {
        const auto [cliente, pedido] = lugar;
        gravados.Abertos = gravados.Abertos || pedido == 0;
        gravados.Aviso += pedido == 0 ? " " + Maiuscula(OsItens(numeros)) +
                                            Conforme(numeros.size(), " está gravado", " estão gravados") +
                                            " na comanda " + std::to_string(cliente) + "."
                                      : " " + FechadosNoPedido(cliente, pedido, numeros) + " e não " +
                                            Conforme(numeros.size(), "pode", "podem") + " ser " +
                                            Conforme(numeros.size(), "cancelado", "cancelados") + " aqui.";
    }
    return gravados;
}

void CancelaGravados(TComandaAberta& comanda, const std::map<std::string, TLancamentoGravado>& gravadas) {
    for (const auto& [lancamento, gravada] : gravadas)
        if (gravada.Pedido == 0 && !comanda.ApagaLancamento(lancamento, gravada.Cliente))
            throw Exception("Item da comanda " + std::to_string(gravada.Cliente) +
                            " alterado durante o cancelamento; nada foi cancelado.");
}

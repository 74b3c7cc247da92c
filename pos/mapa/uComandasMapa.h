#pragma once
// The open tabs as the orders map shows them: one row of the view
// pedidos_abertos per tab, by tab code, kept up to date from the change log
// mapa_mudanca that the database's triggers write in the writer's own
// transaction. A refresh reads only the log rows it has not seen and then
// only the tabs they name, so a tick where nothing changed reads nothing
// else. Log codes come from a generator in statement order while commits
// come in any order: a code below the last one seen that is not visible yet
// (its transaction still open) is asked again at every refresh until it
// appears or ten minutes have passed (a rolled-back write leaves such a gap
// for good). Main thread only; reads on the connection's default transaction.
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/db/DbQuery.h"

struct TComandaMapa {
    int Cliente = 0;
    std::string Nome;
    std::string Foto;  // picture file bytes; empty for none
    Currency Total, Consumo, Servico, Couvert;
    std::string Pessoas;
    std::string PreFechamento;
    bool operator==(const TComandaMapa&) const = default;
};

class TComandasMapa {
public:
    explicit TComandasMapa(TDbConnection& banco);

    // Every tab read again, and the log's position taken.
    void LeTudo();
    // What changed since the last reading: true when every tab was read
    // again (`mudadas` then empty), otherwise the codes of the tabs read
    // again (a code whose tab closed is no longer in Comandas()).
    bool Atualiza(std::set<int>& mudadas);

    // The tabs by code.
    const std::vector<TComandaMapa>& Comandas() const { return comandas_; }
    // The tab of that code, or nullptr.
    const TComandaMapa* Procura(int cliente) const;

private:
    void LeLog(std::set<int>& clientes, bool& todas);
    void AvancaHorizonte();
    void LeComanda(int cliente);
    static TComandaMapa Linha(TDbQuery& q);

    TDbQuery qGerador, qLog, qTudo, qComanda;
    std::vector<TComandaMapa> comandas_;
    // Every log code up to the horizon has been read or given up; codes
    // above it already read, and gaps below the highest of them since when.
    long long horizonte_ = 0;
    std::set<long long> vistos_;
    std::map<long long, std::chrono::steady_clock::time_point> lacunas_;
};

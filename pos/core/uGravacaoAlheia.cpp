/*
 * Turns the holder of a lock, as the database layer reports it, into the Portuguese phrase a
 * cashier reads, and builds the refusal messages around it. Each Gravacao... query asks `banco` a
 * different question: the concurrent transaction of a conflict, the holder of a repeated key
 * value, or the holder of the CAIXA_MARCADO mark. Every answer goes through GravacaoDe.
 */
#include "pos/core/uGravacaoAlheia.h"

#include "platform/db/DbLockHolder.h"
#include "platform/db/EDatabaseError.h"

#include <ibase.h>

std::string GravacaoDe(const dblock::THolder& dono) {
    // A holder that is not running gives no usable address, so the text stays generic.
    if (!dono.Running) return "uma gravação em andamento em outro terminal";
    // The server's own machine: the register that runs it, or a program beside it.
    if (dono.Address.empty() || dono.Address.starts_with("127.") || dono.Address == "::1")
        return "uma gravação em andamento no computador do servidor";
    return "uma gravação em andamento no terminal " + dono.Address;
}

std::string GravacaoQueSegura(TDbConnection& banco, const EDatabaseError& e) {
    return GravacaoDe(dblock::HolderOf(banco, e.ConcurrentTransaction()));
}

std::optional<std::string> GravacaoQueSeguraAChave(TDbConnection& banco, const EDatabaseError& e) {
    const std::optional<dblock::THolder> dono = dblock::HolderOfDuplicate(banco, e);
    // No holder means no save in progress has the value, so the repetition is real and the caller
    // reports it that way.
    if (!dono) return std::nullopt;
    return GravacaoDe(*dono);
}

std::string GravacaoQueSeguraOCaixa(TDbConnection& banco) {
    return GravacaoDe(dblock::HolderOfMark(banco, "CAIXA_MARCADO"));
}

bool CaixaPresoPorLancamento(const EDatabaseError& e) {
    // Only a foreign-key refusal that names FK_CAIXA_MARCA counts. Other foreign-key errors give
    // false.
    return e.HasCode(isc_foreign_key) && e.ArgumentOf(isc_foreign_key) == "FK_CAIXA_MARCA";
}

std::string EsperaPelaGravacao() {
    return "Espere essa gravação terminar e tente de novo; se aquele terminal foi desligado ou perdeu a rede, o "
           "servidor desfaz a gravação dele em cerca de 2 minutos.";
}

std::string PresoPor(const std::string& oQue, const std::string& dono) { return oQue + " está preso por " + dono; }

std::string RegistroPreso(const std::string& deQue, const dblock::THolder& dono, const std::string& nadaFeito) {
    return PresoPor("O registro " + deQue, GravacaoDe(dono)) + ": " + nadaFeito + " " + EsperaPelaGravacao();
}

#pragma once
// The deletion of a closed sale from its open register (the consultation's
// "Excluir Venda", after the supervisor password): the sale is recorded as
// it is (who, where, when, its lines and payments), then its lines, its
// payments, the receipts queued for it and the order go, in the caller's
// unit of work (the caller commits or rolls back).
#include <string>

#include "platform/db/DbValue.h"

class TDbConnection;
class TDbTransaction;

class TExclusaoVenda {
public:
    // Deletes as user `usuario` (null when nobody is logged in) on terminal
    // `terminal`, on the connection and transaction given.
    TExclusaoVenda(TDbConnection& banco, TDbTransaction& transacao, TDbValue usuario, int terminal);

    // Why the order's sale cannot be deleted, read without locking anything
    // ("" when nothing stops it): asked before the password, so nobody types
    // it for a sale that is gone or has an NFC-e.
    std::string Impedimento(int pedido);
    // Records and deletes the sale. The order's row is locked first and held
    // to the commit: an NFC-e issue or a deletion on another terminal is
    // waited for, and what it left decides. Raises why nothing was deleted
    // (the sale deleted elsewhere, with who, where and when; the order in use;
    // the register closed; an NFC-e that stops it).
    void Exclui(int pedido);

private:
    // Why the NFC-e of the order stops the deletion ("" when none does);
    // `trava` locks its rows until the unit ends.
    std::string NFCeQueImpede(int pedido, bool trava);
    void Executa(const std::string& sql, int pedido);

    TDbConnection& banco_;
    TDbTransaction& transacao_;
    TDbValue usuario_;
    int terminal_;
};

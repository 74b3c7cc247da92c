/*
 * Keeps the list of user rights, each a usuarios column paired with its form caption, and sets
 * them all at once on a user record.
 */
#include "pos/core/uDireitosUsuario.h"

#include "platform/db/DbRecordSet.h"

const std::array<TDireitoUsuario, 17>& DireitosUsuario() {
    // Built on the first call and kept for the program's life. Its order is the form's order, and
    // adding a right means raising the array size here and in the header.
    static const std::array<TDireitoUsuario, 17> direitos{{
        {"VENDAS", "Controle de Vendas"},
        {"CLIENTES", "Controle de Clientes"},
        {"GARCON", "Controle de Garçons"},
        {"PRODUTOS", "Controle de Produtos"},
        {"CONFIGURACAO", "Controle de Configurações"},
        {"IMPRESSORAS", "Controle de Impressoras"},
        {"USUARIOS", "Controle de Usuários"},
        {"OPERACIONAL", "Módulo Operacional"},
        {"PEDIDOS", "Realiza Pedidos"},
        {"CANCPEDIDOS", "Cancela Pedidos"},
        {"CONVENIOS", "Controle de Convênios"},
        {"FPAGAMENTOS", "Controle de Formas de Pagto"},
        {"ESTOQUE", "Entradas no Estoque"},
        {"PEDIDORAPIDO", "Pedidos Rápidos"},
        {"ENTRASAICAIXA", "Entradas e Saídas do Caixa"},
        {"GRUPOS", "Controle de Grupos"},
        {"ACABAMENTO", "Controle de Acabamentos"},
    }};
    return direitos;
}

void MarcaDireitos(TDbRecordSet& usuario, bool todos) {
    // Every right gets the same flag: "S" for a master user and "N" when clearing. No other value
    // is ever written.
    for (const TDireitoUsuario& direito : DireitosUsuario())
        usuario.FieldByName(direito.campo).SetString(todos ? "S" : "N");
}

/*
 * Turns the name of a database key or unique index into the sentence the user sees when a save
 * repeats a stored value. A fixed table pairs each name with its sentence. ChaveRepetida walks
 * that table in order and compares names while ignoring ASCII case. A name the table does not hold
 * gets a generic sentence that names no field.
 */
#include "pos/core/uChavesUnicas.h"

#include <cctype>
#include <string_view>

namespace {

// One row of the table: the key's name as the database reports it, and its sentence. Each sentence
// starts in lower case and ends with a full stop.
struct TChave {
    std::string_view nome;
    std::string_view frase;
};

// One line per key of the schema; the code of a record is its number on
// screen.
constexpr TChave Chaves[] = {
    {"PK_CONFIGURACAO", "já existe uma configuração com este código."},
    {"PK_USUARIOS", "já existe um usuário com este código."},
    {"UQ_USUARIOS_LOGIN", "já existe um usuário com este login."},
    {"PK_GRUPOS", "já existe um grupo com este código."},
    {"PK_COMPLEMENTOS", "já existe um complemento com este código."},
    {"PK_PRODUTOS", "já existe um produto com este código."},
    {"PK_IT_COMBO", "este item do combo já está gravado."},
    {"PK_CLIENTES", "já existe um cliente com este código."},
    {"PK_CONVENIOS", "já existe um convênio com este código."},
    {"PK_FORNECEDORES", "já existe um fornecedor com este código."},
    {"PK_GARCON", "já existe um garçom com este código."},
    {"PK_FORMAPAGTO", "já existe uma forma de pagamento com este código."},
    {"PK_ACABAMENTO", "já existe um acabamento com este código."},
    {"PK_IMPRESSORAS", "já existe uma impressora com este código."},
    {"PK_FISCAL", "já existe um perfil fiscal com este código."},
    {"PK_CAIXA", "já existe um caixa com este número."},
    {"UX_CAIXA_UM_ABERTO", "já existe um caixa aberto."},
    {"PK_SANGRIA", "já existe um suprimento ou sangria com este código."},
    {"PK_PEDIDOTEMP", "já existe um item lançado com este código."},
    {"UQ_PEDIDOTEMP_LANCAMENTO", "este lançamento já está gravado."},
    {"PK_PEDIDO", "já existe uma venda com este número."},
    {"PK_ITENSPEDIDO", "já existe um item de venda com este código."},
    {"UQ_ITENSPEDIDO_LANCAMENTO", "este lançamento já está gravado."},
    {"PK_PERDAS", "já existe uma perda com este código."},
    {"PK_PEDIDO_TERMINAL", "esta venda já está com um terminal."},
    {"PK_PEDIDOSCANC", "já existe um cancelamento com este código."},
    {"PK_VENDAEXCLUIDA", "já existe uma venda excluída com este código."},
    {"PK_PONTOS_PENDENTES", "já existe um lançamento de pontos com este código."},
    {"PK_ENTRADA", "já existe uma entrada com este código."},
    {"PK_APAGAR", "já existe uma conta a pagar com este código."},
    {"PK_REL_ESTOQUE", "já existe uma linha do relatório de estoque com este código."},
    {"PK_NFCE", "já existe uma NFC-e com este código."},
    {"PK_NFCE_DONO", "já existe um registro de emissão de NFC-e com este código."},
    {"PK_NFCE_ANTERIORES", "esta chave de acesso já está registrada para esta NFC-e."},
    {"PK_NFCE_ITENS", "já existe um item de NFC-e com este código."},
    {"PK_IMPRESSAO", "já existe uma impressão com este código."},
    {"PK_PREFECHAMENTO", "já existe um pré-fechamento com este código."},
    {"PK_NFCE_IMPRESSAO", "já existe uma impressão de NFC-e com este código."},
    {"PK_NFCE_NAO_AUTORIZADAS", "este número de NFC-e (modelo, série, número e ambiente) já está registrado."},
    {"PK_CFOP", "já existe um CFOP com este código."},
    {"PK_PROD_ORIG", "já existe uma origem da mercadoria com este código."},
    {"PK_CST_ICMS", "já existe um CST do ICMS com este código."},
    {"PK_CST_CSOSN", "já existe um CSOSN com este código."},
    {"PK_CST_PISCOFINS", "já existe um CST do PIS/COFINS com este código."},
    {"PK_CST_IPI", "já existe um CST do IPI com este código."},
    {"PK_FPAG_NFCE", "já existe uma forma de pagamento da NFC-e com este código."},
    {"PK_CARD_BANDEIRA", "já existe uma bandeira de cartão com este código."},
    {"PK_UNIDADES", "já existe uma unidade com este código."},
    {"PK_ESTADOS", "já existe um estado com este código."},
    {"PK_CIDADES", "já existe uma cidade com este código IBGE."},
    {"PK_MAPA_MUDANCA", "já existe uma mudança do mapa com este código."},
    {"PK_CAIXA_ABERTO", "este caixa já está registrado como aberto."},
    {"PK_GRAVACOES_APP", "já existe um registro de gravação do app com este código."},
    {"PK_RESPOSTAS_APP", "já existe uma resposta guardada para esta gravação do app."},
};

// Two names are equal when they have the same length and every byte matches after toupper. The
// cast to unsigned char keeps bytes above 127 out of toupper's negative-argument range. In the C
// locale only ASCII letters fold, so "pk_usuarios" matches "PK_USUARIOS" but an accented letter
// must match exactly.
bool MesmoNome(std::string_view a, std::string_view b) {
    // Returning early on different lengths also keeps the loop from indexing past the end of the
    // shorter name.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// A linear search in which the first matching row wins. Different keys may share a sentence: both
// booking-identity keys (UQ_PEDIDOTEMP_LANCAMENTO and UQ_ITENSPEDIDO_LANCAMENTO) give "este
// lançamento já está gravado.". The sentence is copied out of the string_view into the returned
// string.
std::string ChaveRepetida(const std::string& nome) {
    for (const TChave& c : Chaves)
        if (MesmoNome(c.nome, nome)) return std::string(c.frase);
    // Any name not in the table, the empty name included, gets this sentence.
    return "já existe um registro com estes dados.";
}

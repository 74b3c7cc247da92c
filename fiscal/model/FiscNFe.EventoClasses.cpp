/*
 * Holds the texts behind the event records: the fixed conditions of the correction letter, the
 * short description a request carries for each kind, and a longer one for display. One linear
 * lookup serves both tables. DescEvento reads only the short table, while DescricaoTipoEvento
 * tries the long table first and falls back to the short one. cOrgao derives the authority from
 * the access key whenever none was stored.
 */
#include "fiscal/model/FiscNFe.EventoClasses.h"

#include <cctype>
#include <utility>

namespace EventoNFe {

// SetxCondUso stores this text whenever it receives an empty one, so callers can clear the field
// without losing the required conditions.
const char* const CCondUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

namespace {

// The description a request carries in descEvento, by kind.
const std::pair<TFiscTipoEvento, const char*> CDescricoes[] = {
    {teCCe, "Carta de Correcao"},
    {teCancelamento, "Cancelamento"},
    {teManifDestConfirmacao, "Confirmacao da Operacao"},
    {teManifDestCiencia, "Ciencia da Operacao"},
    {teManifDestDesconhecimento, "Desconhecimento da Operacao"},
    {teManifDestOperNaoRealizada, "Operacao nao Realizada"},
    {teEncerramento, "Encerramento"},
    {teEPEC, "EPEC"},
    {teInclusaoCondutor, "Inclusao Condutor"},
    {teMultiModal, "Registro Multimodal"},
    {teRegistroPassagem, "Registro de Passagem"},
    {teRegistroPassagemBRId, "Registro de Passagem BRId"},
    {teEPECNFe, "EPEC"},
    {teRegistroCTe, "CT-e Autorizado para NF-e"},
    {teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado"},
    {teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID"},
    {teCTeCancelado, "CT-e Cancelado"},
    {teMDFeCancelado, "MDF-e Cancelado"},
    {teVistoriaSuframa, "Vistoria SUFRAMA"},
    {tePedProrrog1, "Pedido de Prorrogacao"},
    {tePedProrrog2, "Pedido de Prorrogacao"},
    {teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao"},
    {teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao"},
    {teEventoFiscoPP1, "Evento Fisco"},
    {teEventoFiscoPP2, "Evento Fisco"},
    {teEventoFiscoCPP1, "Evento Fisco"},
    {teEventoFiscoCPP2, "Evento Fisco"},
    {teRegistroPassagemNFe, "Registro de Passagem NF-e"},
    {teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {teCTeAutorizado, "CT-e Autorizado"},
    {teMDFeAutorizado, "MDF-e Autorizado"},
    {teMDFeAutorizado2, "MDF-e Autorizado"},
    {teMDFeCancelado2, "MDF-e Cancelado"},
    {teCancSubst, "Cancelamento por substituicao"},
    {teComprEntrega, "Comprovante de Entrega do CT-e"},
    {teComprEntregaNFe, "Comprovante de Entrega da NF-e"},
    {teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e"},
    {teAtorInteressadoNFe, "Ator interessado na NF-e"},
    {teInsucessoEntregaNFe, "Insucesso na Entrega da NF-e"},
    {teCancInsucessoEntregaNFe, "Cancelamento Insucesso na Entrega da NF-e"},
    {teConcFinanceira, "ECONF"},
    {teCancConcFinanceira, "Cancelamento Conciliação Financeira"},
    {teCancGenerico, "Cancelamento de Evento"},
    {tePagIntegLibCredPresAdq,
     "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente"},
    {teImporALCZFM, "Importação em ALC/ZFM não convertida em isenção"},
    {tePerecPerdaRouboFurtoTranspContratFornec,
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor"},
    {teFornecNaoRealizPagAntec, "Fornecimento não realizado com pagamento antecipado"},
    {teSolicApropCredPres, "Solicitação de Apropriação de crédito presumido"},
    {teDestItemConsPessoal, "Destinação de item para consumo pessoal"},
    {tePerecPerdaRouboFurtoTranspContratAqu,
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente"},
    {teAceiteDebitoApuracaoNotaCredito, "Aceite de débito na apuração por emissão de nota de crédito"},
    {teImobilizacaoItem, "Imobilização de Item"},
    {teSolicApropCredCombustivel, "Solicitação de Apropriação de Crédito de Combustível"},
    {teSolicApropCredBensServicos,
     "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente"},
    {teManifPedTransfCredIBSSucessao,
     "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão"},
    {teManifPedTransfCredCBSSucessao,
     "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão"},
    {teAtualizacaoDataPrevisaoEntrega, "Atualização da Data de Previsão de Entrega"},
};

// Where the longer description differs from the request's one.
const std::pair<TFiscTipoEvento, const char*> CDescricoesLongas[] = {
    {teCCe, "CARTA DE CORREÇÃO ELETRÔNICA"},
    {teCancelamento, "CANCELAMENTO DE NF-e"},
    {teManifDestConfirmacao, "CONFIRMAÇÃO DA OPERAÇÃO"},
    {teManifDestCiencia, "CIÊNCIA DA OPERAÇÃO"},
    {teManifDestDesconhecimento, "DESCONHECIMENTO DA OPERAÇÃO"},
    {teManifDestOperNaoRealizada, "OPERAÇÃO NÃO REALIZADA"},
    {teEncerramento, "ENCERRAMENTO"},
    {teInclusaoCondutor, "INCLUSAO CONDUTOR"},
    {teMultiModal, "REGISTRO MULTIMODAL"},
    {teRegistroPassagem, "REGISTRO DE PASSAGEM"},
    {teRegistroPassagemBRId, "REGISTRO DE PASSAGEM BRId"},
    {teRegistroPassagemNFe, "REGISTRO DE PASSAGEM NF-e"},
    {teCancGenerico, "Evento de Cancelamento"},
    {teAtualizacaoDataPrevisaoEntrega, "Não Definido"},
};

// Scans the table from its start and returns the first text whose kind matches, or nullptr when
// the kind is absent. N comes from the array type, so callers pass no size. Several kinds share
// one text: teEPEC and teEPECNFe both give "EPEC".
template <std::size_t N>
const char* Procurar(const std::pair<TFiscTipoEvento, const char*> (&tabela)[N], TFiscTipoEvento tipo) {
    for (const auto& [t, texto] : tabela)
        if (t == tipo) return texto;
    // A null result lets each caller pick its own fallback: an empty string in DescEvento, "Não
    // Definido" in DescricaoTipoEvento.
    return nullptr;
}

}  // namespace

int TInfEvento::cOrgao() const {
    // A stored nonzero value wins, so SetcOrgao(0) puts the method back to deriving the authority
    // from the key.
    if (FcOrgao != 0) return FcOrgao;
    // Both leading characters must be digits. A key shorter than two characters, or starting with
    // anything else, yields 0, the same as having no authority. The cast keeps isdigit away from
    // negative char values.
    if (chNFe.size() < 2 || !std::isdigit(static_cast<unsigned char>(chNFe[0])) ||
        !std::isdigit(static_cast<unsigned char>(chNFe[1])))
        return 0;
    // Reads the two digits as a decimal number: a key starting with "35" gives 3*10+5 = 35.
    return (chNFe[0] - '0') * 10 + (chNFe[1] - '0');
}

std::string TInfEvento::DescEvento() const {
    // Only the short table is consulted, so teCCe gives "Carta de Correcao" here even though a
    // longer text exists. A kind listed in neither table, such as teNaoMapeado, gives "".
    const char* texto = Procurar(CDescricoes, tpEvento);
    return texto ? texto : "";
}

// The six-character code comes from TipoEventoToStr, not from the tables in this file.
std::string TInfEvento::TipoEvento() const { return TipoEventoToStr(tpEvento); }

std::string TInfEvento::DescricaoTipoEvento(TFiscTipoEvento TipoEvento) {
    // The long table is tried first: teCCe yields "CARTA DE CORREÇÃO ELETRÔNICA", while teEPEC,
    // absent there, falls through to the short "EPEC".
    if (const char* longa = Procurar(CDescricoesLongas, TipoEvento)) return longa;
    const char* texto = Procurar(CDescricoes, TipoEvento);
    // A kind in neither table, such as teNaoMapeado, is shown as "Não Definido" rather than empty.
    return texto ? texto : "Não Definido";
}

}  // namespace EventoNFe

#pragma once
// The records of a fiscal event (a later act on an authorised document, such
// as the cancellation of an NFC-e) and of the authority's result for one
// event. The request writer fills the XML from TInfEvento; the answer reader
// fills the same records back. Everything lives in the namespace EventoNFe,
// so its autXML item stays apart from the document model's type of the same
// name.
#include <cstdint>
#include <memory>
#include <string>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/model/FiscNFe.Classes.Reforma.h"
#include "fiscal/model/FiscObjectList.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"

namespace EventoNFe {

// Raised by the event request writer.
class EventoException : public EFiscException {
public:
    using EFiscException::EFiscException;
};

// The fixed conditions of use of the correction letter.
extern const char* const CCondUsoCCe;

class TDestinatario {
public:
    std::string UF;
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string IE;
};

class TitemPedidoCollectionItem {
public:
    int numItem = 0;
    Currency qtdeItem;
};
class TitemPedidoCollection : public TFiscObjectList<TitemPedidoCollectionItem> {};

class TautXMLCollectionItem {
public:
    std::string CNPJCPF;
    void Assign(const TautXMLCollectionItem& Source) { CNPJCPF = Source.CNPJCPF; }
};
class TautXMLCollection : public TFiscObjectList<TautXMLCollectionItem> {};

// Payments of a financial reconciliation; a new item has every code at its
// first value (indPag ipVista, tBand bcVisa).
class TdetPagCollectionItem {
public:
    TIndicadorPagamento indPag = ipVista;
    TFormaPagamento tPag = fpDinheiro;
    std::string xPag;
    Currency vPag;
    TDateTime dPag;
    std::string CNPJPag;
    std::string UFPag;
    std::string CNPJIF;
    TBandeiraCartao tBand = bcVisa;
    std::string cAut;
    std::string CNPJReceb;
    std::string UFReceb;
};
class TdetPagCollection : public TFiscObjectList<TdetPagCollectionItem> {};

class TgIBSgCBS {
public:
    TcCredPres cCredPres = cpNenhum;
    double pCredPres = 0;
    double vCredPres = 0;
};

class TgCredPresCollectionItem {
public:
    int nItem = 0;
    double vBC = 0;
    TgIBSgCBS gIBS;
    TgIBSgCBS gCBS;
};
class TgCredPresCollection : public TFiscObjectList<TgCredPresCollectionItem> {};

class TgControleEstoque {
public:
    double qConsumo = 0;
    std::string uConsumo;
};

class TgConsumoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoque gControleEstoque;
    TDFeReferenciado DFeReferenciado;
};
class TgConsumoCollection : public TFiscObjectList<TgConsumoCollectionItem> {};

class TgControleEstoqueZFM {
public:
    double qtde = 0;
    std::string unidade;
};

class TgConsumoZFMCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueZFM gControleEstoque;
};
class TgConsumoZFMCollection : public TFiscObjectList<TgConsumoZFMCollectionItem> {};

class TgControleEstoquePerecimento {
public:
    double qPerecimento = 0;
    std::string uPerecimento;
};

class TgPerecimentoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoquePerecimento gControleEstoque;
};
class TgPerecimentoCollection : public TFiscObjectList<TgPerecimentoCollectionItem> {};

class TgControleEstoquePerecimentoForn {
public:
    double qPerecimento = 0;
    std::string uPerecimento;
    double vIBS = 0;
    double vCBS = 0;
};

class TgPerecimentoFornCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoquePerecimentoForn gControleEstoque;
};
class TgPerecimentoFornCollection : public TFiscObjectList<TgPerecimentoFornCollectionItem> {};

class TgControleEstoqueItemNaoFornecido {
public:
    double qNaoFornecida = 0;
    std::string uNaoFornecida;
};

class TgItemNaoFornecidoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueItemNaoFornecido gControleEstoque;
};
class TgItemNaoFornecidoCollection : public TFiscObjectList<TgItemNaoFornecidoCollectionItem> {};

class TgControleEstoqueImobilizacao {
public:
    double qImobilizado = 0;
    std::string uImobilizado;
};

class TgImobilizacaoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueImobilizacao gControleEstoque;
};
class TgImobilizacaoCollection : public TFiscObjectList<TgImobilizacaoCollectionItem> {};

class TgControleEstoqueComb {
public:
    double qComb = 0;
    std::string uComb;
};

class TgConsumoCombCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueComb gControleEstoque;
};
class TgConsumoCombCollection : public TFiscObjectList<TgConsumoCombCollectionItem> {};

class TgCreditoCollectionItem {
public:
    int nItem = 0;
    double vCredIBS = 0;
    double vCredCBS = 0;
};
class TgCreditoCollection : public TFiscObjectList<TgCreditoCollectionItem> {};

// The details of an event: the fields of every kind; each kind uses its own
// subset.
class TDetEvento {
public:
    std::string versao;
    std::string descEvento;
    std::string xCorrecao;
    std::string nProt;
    std::string xJust;
    int cOrgaoAutor = 0;
    TTipoAutor tpAutor = taEmpresaEmitente;
    std::string verAplic;
    std::string chNFeRef;
    TDateTime dhEmi;
    TTipoNFe tpNF = tnEntrada;
    std::string IE;
    TDestinatario dest;
    Currency vNF;
    Currency vICMS;
    Currency vST;
    TitemPedidoCollection itemPedido;
    std::string idPedidoCancelado;
    TDateTime dhEntrega;
    std::string nDoc;
    std::string xNome;
    double latGPS = 0;
    double longGPS = 0;
    std::string hashComprovante;
    TDateTime dhHashComprovante;
    std::string nProtEvento;
    TautXMLCollection autXML;
    TAutorizacao tpAutorizacao = taNaoPermite;
    TDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TtpMotivo tpMotivo = tmNaoEncontrado;
    std::string xJustMotivo;
    std::string hashTentativaEntrega;
    TDateTime dhHashTentativaEntrega;
    std::string UF;
    TdetPagCollection detPag;
    std::string tpEventoAut;
    TgCredPresCollection gCredPres;
    TgConsumoCollection gConsumo;
    TgConsumoZFMCollection gConsumoZFM;
    TgPerecimentoCollection gPerecimento;
    TgPerecimentoFornCollection gPerecimentoForn;
    TgItemNaoFornecidoCollection gItemNaoFornecido;
    TgImobilizacaoCollection gImobilizacao;
    TgConsumoCombCollection gConsumoComb;
    TgCreditoCollection gCredito;
    TIndAceitacao indAceitacao = iaNaoAceite;
    TDateTime dPrevEntrega;

    // The conditions of use of the correction letter; an empty text stores
    // the fixed one.
    const std::string& xCondUso() const { return FxCondUso; }
    void SetxCondUso(const std::string& valor) { FxCondUso = valor.empty() ? CCondUsoCCe : valor; }

private:
    std::string FxCondUso;
};

// What an event is about.
class TInfEvento {
public:
    std::string id;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string CNPJ;
    std::string chNFe;
    TDateTime dhEvento;
    TFiscTipoEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    std::string versaoEvento;
    TDetEvento detEvento;

    // The stored authority, or while it is zero the first two digits of the key.
    int cOrgao() const;
    void SetcOrgao(int valor) { FcOrgao = valor; }
    // The description written in a request; empty for a kind without one.
    std::string DescEvento() const;
    // The six-character code of the kind ("110111" for the cancellation).
    std::string TipoEvento() const;
    // The longer description of a kind, for screens and receipts.
    static std::string DescricaoTipoEvento(TFiscTipoEvento TipoEvento);

private:
    int FcOrgao = 0;
};

class TRetchNFePendCollectionItem {
public:
    std::string ChavePend;
};
class TRetchNFePendCollection : public TFiscObjectList<TRetchNFePendCollectionItem> {};

// The authority's result for one event.
class TRetInfEvento {
public:
    std::string Id;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chNFe;
    TFiscTipoEvento tpEvento = teNaoMapeado;
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    int cOrgaoAutor = 0;
    TDateTime dhRegEvento;
    std::string nProt;
    TRetchNFePendCollection chNFePend;
    std::string XML;
    std::string NomeArquivo;
};

}  // namespace EventoNFe

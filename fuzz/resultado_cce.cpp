// The answer of a batch of correction letters matched back to the letters
// sent: three letters (two sequences of one note, one of another) and the
// input as the SOAP answer the event service treats. Properties: an answer
// the service does not take (it raises, or the batch is not processed)
// gives no letter a result; every result
// given to a letter is one of the answer's retEvento/infEvento with the
// letter's key, type and sequence, each written as the schema writes it
// (44, 6 and 1-2 digits, no sign, blank or leading zero); and a batch
// taken (128) gives each letter that has such a result in it one. The
// results are counted by libxml2 apart from the service, in an answer in
// UTF-8 only (other bytes are read as Windows-1252 by design).
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeEnvEvento.h"
#include "platform/Utf8.h"
#include "EntradaFuzz.h"
#include "XmlFuzz.h"

namespace {

const std::string Chaves[] = {"35260511222333000181650010000001231000012345",
                              "35260511222333000181650010000001241000012340"};

// Not a status the reader gives: the letter got no result.
constexpr int SemResultado = -1;

// The event service with its own treatment of an answer (RetornoWS) in reach.
struct Servico : TNFeEnvEvento {
    using TNFeEnvEvento::TNFeEnvEvento;
    using TNFeEnvEvento::TratarResposta;
};

// The event service of a component of NFC-e in homologation with its
// letters, treating the answer of the run.
struct Lote {
    TFiscNFe nfe;
    TEventoNFe evento;
    Servico servico{nfe, evento};

    Lote() {
        TConfiguracoesNFe& conf = nfe.Configuracoes();
        conf.Geral().ModeloDF = moNFCe;
        conf.WebServices().SetUF("SP");
        conf.WebServices().Ambiente = taHomologacao;
        conf.Arquivos().SalvarEvento = false;
        conf.Arquivos().SetPathSchemas(PDV_SCHEMAS);
        evento.idLote = 1;
        evento.Versao = "1.00";
        for (const auto& [chave, sequencia] : {std::pair{Chaves[0], 1}, {Chaves[0], 2}, {Chaves[1], 1}}) {
            EventoNFe::TInfEvento& inf = evento.Evento.New().InfEvento;
            inf.SetcOrgao(35);
            inf.CNPJ = "11222333000181";
            inf.chNFe = chave;
            inf.tpEvento = teCCe;
            inf.nSeqEvento = sequencia;
            inf.versaoEvento = "1.00";
            inf.detEvento.xCorrecao = "Correcao do endereco do destinatario";
        }
        evento.GerarXml();
        servico.DadosMsg = evento.XmlEnvio;
    }
};

std::string Campo(xmlNodePtr no, const char* nome) {
    xmlNodePtr f = Filho(no, nome);
    return f ? Conteudo(f) : std::string(1, '\0');  // absent: never plain
}

// A result of the answer as written: key, type, sequence, status and protocol.
struct Resultado {
    std::string chNFe, tpEvento, nSeqEvento, cStat, nProt;
    // The letter's, every number written as the schema writes it.
    bool De(const EventoNFe::TInfEvento& e) const {
        static const std::regex chave("[0-9]{44}"), tipo("[0-9]{6}"), sequencia("[1-9][0-9]?");
        return std::regex_match(chNFe, chave) && std::regex_match(tpEvento, tipo) &&
               std::regex_match(nSeqEvento, sequencia) && chNFe == e.chNFe && tpEvento == "110110" &&
               nSeqEvento == std::to_string(e.nSeqEvento);
    }
    // The one the letter was given.
    bool Dado(const EventoNFe::TRetInfEvento& r) const {
        return std::atoi(cStat.c_str()) == r.cStat && fiscstr::Trim(nProt) == r.nProt;
    }
};

// Every retEvento/infEvento anywhere in the answer, each with whether it is
// one of the retEnvEvento root's own.
void Resultados(xmlNodePtr no, std::vector<std::pair<Resultado, bool>>& r) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(no->name, BAD_CAST "retEvento"))
            if (xmlNodePtr inf = Filho(no, "infEvento"))
                r.push_back({{Campo(inf, "chNFe"), Campo(inf, "tpEvento"), Campo(inf, "nSeqEvento"),
                              Campo(inf, "cStat"), Campo(inf, "nProt")},
                             no->parent && xmlStrEqual(no->parent->name, BAD_CAST "retEnvEvento") &&
                                 no->parent->parent && no->parent->parent->type == XML_DOCUMENT_NODE});
        Resultados(no->children, r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static Lote l;
    for (TInfEventoCollectionItem& e : l.evento.Evento) {
        e.RetInfEvento = {};
        e.RetInfEvento.cStat = SemResultado;
    }
    l.servico.RetornoWS = TextoFuzz(dados, tamanho);
    bool tomada = false;
    try {
        tomada = l.servico.TratarResposta();
    } catch (const EFiscDFeException&) {
    }
    std::vector<std::pair<Resultado, bool>> resultados;
    if (const XmlDoc doc = LeXml(l.servico.RetWS)) Resultados(xmlDocGetRootElement(doc.get()), resultados);
    for (const TInfEventoCollectionItem& e : l.evento.Evento) {
        bool temResultado = false, dele = false;
        for (const auto& [r, doLote] : resultados) {
            temResultado = temResultado || (doLote && r.De(e.InfEvento));
            dele = dele || (r.De(e.InfEvento) && r.Dado(e.RetInfEvento));
        }
        if (e.RetInfEvento.cStat == SemResultado) {
            if (tomada && temResultado) std::abort();  // a result of the letter left out
            continue;
        }
        if (!tomada) std::abort();  // not taken, and a letter given a result
        if (!utf8::IsValid(l.servico.RetWS)) continue;  // other bytes are read as Windows-1252 by design
        if (!dele) std::abort();  // a result of another letter, or not written as the schema writes it
    }
    return 0;
}

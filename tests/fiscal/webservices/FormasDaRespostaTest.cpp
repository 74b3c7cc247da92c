// Every service over its answer written in each form a server may give it
// (FormasDoResultado): the result is read from the parsed envelope, so each
// form reads as the plain one does.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "platform/DateTime.h"
#include "platform/Utf8.h"

namespace webservices {
namespace {

using TForma = std::function<std::string(const std::string&)>;

class FormasDaResposta : public WebServicesFixture {
protected:
    int numero = 0;

    // What `ler` read with the authority answering in `forma` (plainly when
    // empty), or the error it raised.
    std::string EmForma(const TForma& forma, const std::function<std::string()>& ler) {
        autoridade->FormaDaResposta = forma;
        std::string lido;
        const std::string erro = Erro([&] { lido = ler(); });
        autoridade->FormaDaResposta = nullptr;
        return erro.empty() ? lido : "erro: " + erro;
    }

    // A note of its own number authorised, answered plainly.
    NotaFiscal& Autorizada() {
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota();
        nota.NFe.Ide.nNF = ++numero;
        EXPECT_TRUE(nfe->Enviar(1, false, true, false)) << nfe->WebServices().Enviar.Msg;
        return nota;
    }

    std::string Autorizacao(const TForma& forma) {
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota();
        nota.NFe.Ide.nNF = ++numero;
        return EmForma(forma, [&] {
            const bool ok = nfe->Enviar(1, false, true, false);
            const TProcNFe& proc = nota.NFe.procNFe;
            return std::to_string(ok) + " " + std::to_string(proc.cStat) + " " +
                   (!proc.nProt.empty() && proc.nProt == autoridade->ProtocoloDe(nota.NumID()) ? "protocolo da chave"
                                                                                              : "sem protocolo");
        });
    }

    std::string Recibo(const TForma& forma) {
        const std::string chave = Autorizada().NumID();
        TNFeRecibo& r = nfe->WebServices().Recibo;
        r.Recibo = autoridade->Recibos().back();
        return EmForma(forma, [&] {
            const bool ok = r.Executar();
            const bool daChave = r.NFeRetorno.ProtNFe.Count() == 1 &&
                                 r.NFeRetorno.ProtNFe[0].protNFe.chDFe == chave &&
                                 r.NFeRetorno.ProtNFe[0].protNFe.nProt == autoridade->ProtocoloDe(chave);
            return std::to_string(ok) + " " + std::to_string(r.cStat) + " " + (daChave ? "protocolo" : "?");
        });
    }

    std::string ConsultaProtocolo(const TForma& forma) {
        NotaFiscal& nota = Autorizada();
        const std::string protocolo = nota.NFe.procNFe.nProt;
        nota.NFe.procNFe.nProt.clear();
        nota.NFe.procNFe.cStat = 0;
        return EmForma(forma, [&] {
            const bool ok = nfe->Consultar();
            return std::to_string(ok) + " " + std::to_string(nfe->WebServices().Consulta.cStat) + " " +
                   (nota.NFe.procNFe.nProt == protocolo ? "protocolo" : "?");
        });
    }

    std::string Cancelamento(const TForma& forma) {
        const std::string chave = Autorizada().NumID();
        nfe->EventoNFe().Evento.Clear();
        EventoNFe::TInfEvento& ev = nfe->EventoNFe().Evento.New().InfEvento;
        ev.chNFe = chave;
        ev.CNPJ = TPkiTeste::CNPJ;
        ev.dhEvento = Now();
        ev.tpEvento = teCancelamento;
        ev.nSeqEvento = 1;
        ev.versaoEvento = "1.00";
        ev.detEvento.xJust = "Cliente desistiu da compra no caixa";
        return EmForma(forma, [&] {
            const bool ok = nfe->EnviarEvento(1);
            const TInfEventoCollectionItem& item = nfe->EventoNFe().Evento.Items(0);
            return std::to_string(ok) + " " + std::to_string(nfe->WebServices().EnvEvento.cStat) + " " +
                   std::to_string(item.RetInfEvento.cStat) + " " +
                   (item.RetInfEvento.nProt == autoridade->CancelamentoDe(chave) ? "protocolo" : "?");
        });
    }

    std::string Inutilizacao(const TForma& forma) {
        const int n = ++numero;
        return EmForma(forma, [&] {
            nfe->WebServices().Inutiliza("11.222.333/0001-81", "Falha no sistema na emissao", 2026, 65, 1, n, n);
            const TNFeInutilizacao& inu = nfe->WebServices().Inutilizacao;
            return std::to_string(inu.cStat) + " " + (inu.Protocolo.empty() ? "?" : "protocolo");
        });
    }

    // Every service, each with what it read of the authority's answer
    // (or the error it raised), the authority answering in a form.
    struct TServico {
        const char* nome;
        const char* elemento;  // the result element the authority writes
        std::function<std::string(const TForma&)> ler;
    };
    std::vector<TServico> Servicos() {
        return {
            {"status", "nfeResultMsg",
             [&](const TForma& f) {
                 return EmForma(f, [&] {
                     TNFeStatusServico& s = nfe->WebServices().StatusServico;
                     const bool ok = s.Executar();
                     return std::to_string(ok) + " " + std::to_string(s.cStat) + " " + s.xMotivo;
                 });
             }},
            {"autorização", "nfeResultMsg", [&](const TForma& f) { return Autorizacao(f); }},
            {"consulta do recibo", "nfeResultMsg", [&](const TForma& f) { return Recibo(f); }},
            {"consulta do protocolo", "nfeResultMsg", [&](const TForma& f) { return ConsultaProtocolo(f); }},
            {"cancelamento", "nfeResultMsg", [&](const TForma& f) { return Cancelamento(f); }},
            {"inutilização", "nfeResultMsg", [&](const TForma& f) { return Inutilizacao(f); }},
            {"cadastro", "nfeResultMsg",
             [&](const TForma& f) {
                 return EmForma(f, [&] {
                     const bool ok = nfe->ConsultarCadastro("SP", TPkiTeste::CNPJ, "");
                     const TNFeConsultaCadastro& s = nfe->WebServices().ConsultaCadastro;
                     return std::to_string(ok) + " " + std::to_string(s.cStat) + " " +
                            std::to_string(s.RetConsCad.InfCad.Count());
                 });
             }},
            {"CSC", "nfeResultMsg",
             [&](const TForma& f) {
                 return EmForma(f, [&] {
                     const bool ok = nfe->AdministrarCSC("11.222.333/0001-81", ioConsultaCSC, 0, "");
                     const TNFeAdministrarCSC& s = nfe->WebServices().AdministrarCSCNFCe;
                     return std::to_string(ok) + " " + std::to_string(s.cStat) + " " + std::to_string(s.dadosCsc.size());
                 });
             }},
            {"distribuição", "nfeDistDFeInteresseResult",
             [&](const TForma& f) {
                 return EmForma(f, [&] {
                     const bool ok = nfe->DistribuicaoDFePorUltNSU(35, "11.222.333/0001-81", "");
                     TNFeDistribuicaoDFe& s = nfe->WebServices().DistribuicaoDFe;
                     return std::to_string(ok) + " " + std::to_string(s.cStat()) + " " + s.retDistDFeInt.ultNSU;
                 });
             }},
        };
    }
};

TEST_F(FormasDaResposta, EveryServiceReadsEachFormOfItsAnswerAsThePlainOne) {
    for (const TServico& servico : Servicos()) {
        SCOPED_TRACE(servico.nome);
        const std::string simples = servico.ler(nullptr);
        ASSERT_EQ(simples.find("erro"), std::string::npos) << simples;
        for (const TFormaResposta& forma : FormasDoResultado(servico.elemento)) {
            SCOPED_TRACE(forma.nome);
            EXPECT_EQ(servico.ler(forma.escrever), simples);
        }
    }
}

// Each form does change the body the authority sends.
TEST_F(FormasDaResposta, EachFormChangesTheBodyTheAuthoritySends) {
    for (const TFormaResposta& forma : FormasDoResultado("nfeResultMsg")) {
        SCOPED_TRACE(forma.nome);
        std::string plano;
        autoridade->FormaDaResposta = [&](const std::string& c) {
            plano = c;
            return forma.escrever(c);
        };
        ASSERT_TRUE(nfe->WebServices().StatusServico.Executar());
        EXPECT_NE(forma.escrever(plano), plano);
    }
    autoridade->FormaDaResposta = nullptr;
}

// An answer a balancer in front of the authority packs (gzip, or HTTP's
// deflate) reads as the plain one, every request saying it accepts both.
TEST_F(FormasDaResposta, EveryServiceReadsItsAnswerPackedByABalancer) {
    for (const TServico& servico : Servicos()) {
        SCOPED_TRACE(servico.nome);
        const std::string simples = servico.ler(nullptr);
        ASSERT_EQ(simples.find("erro"), std::string::npos) << simples;
        for (const char* codificacao : {"gzip", "deflate"}) {
            SCOPED_TRACE(codificacao);
            autoridade->Codificacao = codificacao;
            EXPECT_EQ(servico.ler(nullptr), simples);
            autoridade->Codificacao.clear();
        }
    }
    for (const TAutoridadeFiscalTeste::TPedido& pedido : autoridade->Pedidos()) {
        EXPECT_NE(pedido.Codificacoes.find("gzip"), std::string::npos) << pedido.Servico;
        EXPECT_NE(pedido.Codificacoes.find("deflate"), std::string::npos) << pedido.Servico;
    }
    // A coding the transport does not unpack, or a body that is not in the
    // coding its label names, is refused, told in Portuguese the same way:
    // the plain answer, or one after a byte that is a whole brotli stream
    // (empty), which brotli's decoder refuses differently.
    const std::string brotliVazio = "\x06";
    for (const std::string& antes : {std::string(), brotliVazio}) {
        for (const char* codificacao : {"compress", "br", "zstd", "gzip, br"}) {
            SCOPED_TRACE(codificacao + std::string(antes.empty() ? "" : " após um brotli vazio"));
            autoridade->Codificacao = codificacao;
            autoridade->FormaDaResposta = [&antes](const std::string& corpo) { return antes + corpo; };
            const std::string erro = Erro([&] { nfe->WebServices().StatusServico.Executar(); });
            EXPECT_NE(erro.find("a resposta do servidor veio compactada de forma ilegível"), std::string::npos)
                << erro;
            autoridade->Codificacao.clear();
            autoridade->FormaDaResposta = nullptr;
        }
    }
}

// The result element `elemento` of the plain envelope, whole.
std::string Resultado(const std::string& envelope, const std::string& elemento) {
    const size_t inicio = envelope.find("<" + elemento);
    const size_t fim = envelope.find("</" + elemento + ">", inicio) + elemento.size() + 3;
    return envelope.substr(inicio, fim - inicio);
}

std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    return texto.replace(texto.find(de), de.size(), para);
}

// The result with another status (its first cStat 108).
std::string OutroStatus(const std::string& resultado) {
    return std::regex_replace(resultado, std::regex("<cStat>[0-9]+</cStat>"), "<cStat>108</cStat>",
                              std::regex_constants::format_first_only);
}

// The result's document put in the markup `antes` ... `depois` inside its element.
std::string Embrulhado(const std::string& resultado, const std::string& antes, const std::string& depois) {
    const size_t documento = resultado.find('>') + 1, fim = resultado.rfind("</");
    return resultado.substr(0, documento) + antes + resultado.substr(documento, fim - documento) + depois +
           resultado.substr(fim);
}

// Every service over the edges of the envelope a server may send: two
// results (which?), its result only in a comment or a CDATA section (none),
// a copy of another status in the Header (the Body's is the answer), a text
// in Latin-1 bytes under a UTF-8 declaration (read as Windows-1252 and said
// in the log), and one element with 50,000 attributes (refused before it is
// parsed, which would take libxml2 seconds).
TEST_F(FormasDaResposta, EveryServiceOverTheEdgesOfItsEnvelope) {
    struct TBorda {
        const char* nome;
        std::function<std::string(const std::string& envelope, const std::string& resultado)> escrever;
        std::string erro;  // "" when it reads as the plain answer
    };
    std::string atributos;
    for (int i = 0; i < 50000; ++i) atributos += " a" + std::to_string(i) + "=\"\"";
    const std::string latin1 = "Resposta com bytes que não são UTF-8, lidos como Windows-1252 (Latin-1).";
    const std::vector<TBorda> bordas{
        {"dois resultados",
         [](const std::string& e, const std::string& r) { return Trocar(e, r, r + OutroStatus(r)); },
         kRespostaRecusada},
        {"resultado num comentário",
         [](const std::string& e, const std::string& r) { return Trocar(e, r, Embrulhado(r, "<!--", "-->")); },
         kSemResultado},
        {"resultado numa seção CDATA",
         [](const std::string& e, const std::string& r) {
             return Trocar(e, r, Embrulhado(r, "<![CDATA[", "]]>"));
         },
         kSemResultado},
        {"cópia de outro status no cabeçalho",
         [](const std::string& e, const std::string& r) {
             return Trocar(e, "<soap:Body>", "<soap:Header>" + OutroStatus(r) + "</soap:Header><soap:Body>");
         },
         ""},
        {"Latin-1 declarado UTF-8",
         [](const std::string& e, const std::string&) {
             return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                    utf8::ToWin1252(Trocar(e, "<soap:Body>", "<soap:Body><!-- Secretaria da Fazenda — São Paulo -->"));
         },
         ""},
        {"elemento com 50.000 atributos",
         [&atributos](const std::string& e, const std::string&) {
             return Trocar(e, "<soap:Body>", "<soap:Body" + atributos + ">");
         },
         kRespostaRecusada},
    };
    std::vector<std::string> log;
    nfe->OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };
    for (const TServico& servico : Servicos()) {
        SCOPED_TRACE(servico.nome);
        const std::string simples = servico.ler(nullptr);
        ASSERT_EQ(simples.find("erro"), std::string::npos) << simples;
        for (const TBorda& borda : bordas) {
            SCOPED_TRACE(borda.nome);
            log.clear();
            const std::string elemento = servico.elemento;
            const std::string lido = servico.ler(
                [&](const std::string& e) { return borda.escrever(e, Resultado(e, elemento)); });
            EXPECT_EQ(lido, borda.erro.empty() ? simples : "erro: " + borda.erro);
            const bool emLatin1 = borda.nome == std::string("Latin-1 declarado UTF-8");
            EXPECT_EQ(std::count(log.begin(), log.end(), latin1), emLatin1 ? 1 : 0);
        }
    }
    nfe->OnGerarLog = nullptr;
}

}  // namespace
}  // namespace webservices

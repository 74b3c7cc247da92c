// Every service over its answer written in each form a server may give it
// (FormasDoResultado): the result is read from the parsed envelope, so each
// form reads as the plain one does.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "platform/DateTime.h"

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
};

TEST_F(FormasDaResposta, EveryServiceReadsEachFormOfItsAnswerAsThePlainOne) {
    struct TServico {
        const char* nome;
        const char* elemento;  // the result element the authority writes
        std::function<std::string(const TForma&)> ler;
    };
    const std::vector<TServico> servicos{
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
    for (const TServico& servico : servicos) {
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

}  // namespace
}  // namespace webservices

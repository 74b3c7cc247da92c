// The e-mail of an event through a real SMTP peer on 127.0.0.1: the
// registered cancellation goes as its processed event (signed, with the
// authority's answer) beside the event's PDF and the caller's attachments.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include "fiscal/base/FiscBase64.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/services/FiscMail.h"
#include "platform/DateTime.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/ServidorSmtpTeste.h"
#include "tests/support/fiscal/LayoutTeste.h"

namespace webservices {
namespace {

// The receipt layout reduced to the event's PDF: a small file in its folder.
class TLayoutEventoPDF : public TLayoutTeste {
public:
    // The folder is kept until the component asks for the PDF, so nothing is written while the
    // layout is only set up.
    explicit TLayoutEventoPDF(fs::path pasta) : pasta_(std::move(pasta)) {}
    using TLayoutTeste::ImprimirEVENTOPDF;
    // This override stands in for real PDF printing. It creates the folder first, because an
    // ofstream does not create directories. It keeps the path in the inherited pdf_ and writes the
    // exact text the test later expects to decode from the mail.
    void ImprimirEVENTOPDF(const TNFe*) override {
        fs::create_directories(pasta_);
        pdf_ = (pasta_ / "evento-cancelamento.pdf").string();
        std::ofstream(pdf_) << "%PDF-1.4 evento";
    }

private:
    fs::path pasta_;
};

// The decoded content of the attachment of that file name ("" when absent).
std::string Anexo(const std::string& mensagem, const std::string& nome) {
    // The content starts after the blank line that ends the part's headers and runs up to the next
    // boundary line ("\r\n--"). That span is then base64-decoded, so a part holding "Q2Fu" yields
    // "Can".
    const size_t p = mensagem.find("filename=\"" + nome + "\"");
    if (p == std::string::npos) return {};
    const size_t inicio = mensagem.find("\r\n\r\n", p) + 4;
    return DecodificarBase64(mensagem.substr(inicio, mensagem.find("\r\n--", inicio) - inicio));
}

using EmailEvento = WebServicesFixture;

TEST_F(EmailEvento, TheRegisteredEventGoesWithItsPdfAndTheCallersAttachments) {
    NotaFiscal& nota = NovaNota();
    // The event needs an authorised note whose key and protocol it can refer to.
    ASSERT_TRUE(nfe->Enviar(1, false, true, false));
    EventoNFe::TInfEvento& ev = nfe->EventoNFe().Evento.New().InfEvento;
    ev.chNFe = nota.NumID();
    ev.CNPJ = TPkiTeste::CNPJ;
    ev.dhEvento = Now();
    ev.tpEvento = teCancelamento;
    ev.versaoEvento = "1.00";
    ev.detEvento.xJust = "Cliente desistiu da compra no caixa";
    ASSERT_TRUE(nfe->EnviarEvento(1));
    const TInfEventoCollectionItem& item = nfe->EventoNFe().Evento[0];
    // Only a registered event carries the processed XML that the mail must attach, so the rest of
    // the test stops here otherwise.
    ASSERT_EQ(item.RetInfEvento.cStat, 135);

    // The local SMTP peer records every message it accepts, and its port is the one given to the
    // mail settings.
    TServidorSmtpTeste servidor;
    TFiscMail mail;
    mail.Host = "127.0.0.1";
    mail.Port = servidor.Porta();
    mail.From = "loja@exemplo.com.br";
    TLayoutEventoPDF layout(dir / "pdf");
    nfe->SetMAIL(&mail);
    // The component holds the addresses of these locals, not copies, which is why the layout is
    // detached at the end.
    nfe->SetDANFE(&layout);
    const fs::path extra = dir / "observacoes.txt";
    std::ofstream(extra) << "Cancelada a pedido do cliente.";

    // Each list goes by pointer: the body as HTML, the copy address as an extra recipient, the
    // local file as an attachment, and the reply address as a header.
    const std::vector<std::string> corpo{"<p>Segue o cancelamento</p>"}, copia{"contador@exemplo.com.br"},
        anexos{extra.string()}, responder{"fiscal@exemplo.com.br"};
    nfe->EnviarEmailEvento("cliente@exemplo.com.br", "Cancelamento da NFC-e", &corpo, &copia, &anexos, &responder);
    EXPECT_EQ(nfe->Status(), stIdle);

    const auto mensagens = servidor.Mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    // The copy address shows up among the SMTP recipients right after the main one.
    EXPECT_EQ(mensagens[0].para, (std::vector<std::string>{"cliente@exemplo.com.br", "contador@exemplo.com.br"}));
    const std::string& dados = mensagens[0].dados;
    EXPECT_NE(dados.find("Reply-To: fiscal@exemplo.com.br"), std::string::npos);

    // The XML attachment is named like the event's id without its "ID" prefix, followed by
    // -procEventoNFe.xml.
    const std::string xml = Anexo(dados, "110111" + nota.NumID() + "01-procEventoNFe.xml");
    EXPECT_EQ(xml, item.RetInfEvento.XML);
    const fs::path recebido = dir / "recebido.xml";
    std::ofstream(recebido, std::ios::binary) << xml;
    // The signature is checked against the test CA. infEvento's Id attribute is declared so that
    // xmlsec1 can resolve the signed reference, and 2>&1 keeps its messages in the captured
    // output.
    EXPECT_NO_THROW(SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas(pki.CaCert) +
                                 " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infEvento " +
                                 Aspas(recebido.string()) + " 2>&1"));
    EXPECT_EQ(Anexo(dados, "evento-cancelamento.pdf"), "%PDF-1.4 evento");
    EXPECT_EQ(Anexo(dados, "observacoes.txt"), "Cancelada a pedido do cliente.");
    // Detached before the layout on the stack is destroyed, so the fixture's component is left
    // pointing at no dead object.
    nfe->SetDANFE(nullptr);
}

}  // namespace
}  // namespace webservices

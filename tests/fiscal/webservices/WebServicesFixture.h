#pragma once
// A fiscal component of a test installation (see TInstalacaoFiscalTeste)
// whose services reach only the fake tax authority on 127.0.0.1; saved
// files go to the installation's temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/fiscal/AutoridadeFiscalTeste.h"
#include "tests/support/fiscal/FormasDaResposta.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace webservices {

namespace fs = std::filesystem;

inline const std::string kSchemas = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30";


// The message of the EFiscDFeException the call raises; "" when it raises none.
inline std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFiscDFeException& e) {
        return e.what();
    }
    return {};
}

// The files under the folder whose names end with the suffix.
inline std::vector<fs::path> Arquivos(const fs::path& pasta, const std::string& sufixo) {
    std::vector<fs::path> r;
    if (!fs::exists(pasta)) return r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file() && e.path().filename().string().ends_with(sufixo)) r.push_back(e.path());
    return r;
}

// What a service says of the authority's HTTP 500 (its SOAP Fault): the
// status in Portuguese, neither the address nor the body.
inline const std::string kFalha500 =
    "O servidor da SEFAZ respondeu com erro (HTTP 500: erro interno do servidor). O serviço pode estar instável: "
    "tente de novo mais tarde.";

// What a service says of an answer it could not read whole.
inline const std::string kRespostaRecusada =
    "A resposta do webservice veio incompleta ou ilegível e foi recusada por inteiro.";

// What a service says of an answer whose envelope holds no result element
// with a document in it (its result only in a comment or a CDATA section).
inline const std::string kSemResultado =
    "Erro ao obter resposta do webservice: a resposta não traz o resultado do serviço.";

// Damaged copies of a sound answer (root element `raiz`) as a network or a
// faulty server hands them out, each in place of the answer document.
struct TRespostaDanificada {
    std::string nome;
    std::string texto;
};

// The answer with every element of the NF-e's namespace under the prefix
// "nfe:", declared where the answer declared the namespace (`declarado`) or
// nowhere; the signature keeps its own namespace.
inline std::string ComPrefixoNFe(const std::string& resposta, bool declarado = true) {
    static const std::regex nome("<(/?)([A-Za-z][A-Za-z0-9_.-]*)");
    static const std::set<std::string> assinatura{
        "Signature", "SignedInfo", "CanonicalizationMethod", "SignatureMethod", "Reference", "Transforms",
        "Transform", "DigestMethod", "DigestValue", "SignatureValue", "KeyInfo", "X509Data", "X509Certificate"};
    std::string r;
    auto inicio = resposta.cbegin();
    for (std::sregex_iterator m(resposta.begin(), resposta.end(), nome), fim; m != fim; ++m) {
        r.append(inicio, (*m)[0].first);
        r += assinatura.count((*m)[2].str()) ? (*m)[0].str() : "<" + (*m)[1].str() + "nfe:" + (*m)[2].str();
        inicio = (*m)[0].second;
    }
    r.append(inicio, resposta.cend());
    const std::string ns = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    for (size_t p = r.find(ns); p != std::string::npos; p = r.find(ns, p))
        r.replace(p, ns.size(), declarado ? " xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"" : "");
    return r;
}

// Copies of a sound answer (with its first cStat and xMotivo) holding
// elements or text where its schema has none: a status inside a text
// field, beside the fields, or given twice; or outside the NF-e's
// namespace: in none, in another, in the service's, under a prefix never
// declared, or a status of another namespace. No part of one is read.
inline std::vector<TRespostaDanificada> RespostasForaDaForma(const std::string& bom) {
    const auto trocar = [&bom](const std::string& de, const std::string& para) {
        std::string r = bom;
        r.replace(r.find(de), de.size(), para);
        return r;
    };
    const size_t motivo = bom.find("<xMotivo>");
    const std::string xMotivo = bom.substr(motivo, bom.find("</xMotivo>", motivo) + 10 - motivo);
    const std::string ns = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    return {
        {"status no meio de um campo", trocar("</xMotivo>", "<cStat>999</cStat></xMotivo>")},
        {"campo só com um elemento", trocar(xMotivo, "<xMotivo><cStat>999</cStat></xMotivo>")},
        {"texto solto entre os campos", trocar("</cStat>", "</cStat>codigoCsc")},
        {"status repetido", trocar("</cStat>", "</cStat><cStat>999</cStat>")},
        {"prefixo nfe sem declaração", ComPrefixoNFe(bom, false)},
        {"sem namespace", trocar(ns, "")},
        {"namespace urn:outro", trocar(ns, " xmlns=\"urn:outro\"")},
        {"namespace do serviço", trocar(ns, " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"")},
        {"status de outro namespace", trocar("<cStat>", "<cStat xmlns=\"urn:outro\">")},
    };
}

inline std::vector<TRespostaDanificada> RespostasDanificadas(const std::string& bom, const std::string& raiz) {
    std::string outraRaiz = bom;
    for (const std::string marca : {"<", "</"}) {
        const size_t p = outraRaiz.find(marca + raiz);
        if (p != std::string::npos) outraRaiz.replace(p + marca.size(), raiz.size(), "retConsStatServ");
    }
    std::string malFormado = bom;
    malFormado.replace(malFormado.find("</cStat>"), 8, "</cstat>");
    std::vector<TRespostaDanificada> r{
        {"cortada ao meio", bom.substr(0, bom.size() / 2)},
        {"outra raiz", outraRaiz},
        {"XML mal formado", malFormado},
        {"SOAP Fault", "<soap:Fault xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Code><soap:Value>"
                       "soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">Erro interno"
                       "</soap:Text></soap:Reason></soap:Fault>"},
    };
    for (TRespostaDanificada& caso : RespostasForaDaForma(bom)) r.push_back(std::move(caso));
    return r;
}

// A request document in the SOAP 1.2 envelope the services send, to the
// service of namespace `wsdl`.
inline std::string EnvelopePedido(const std::string& wsdl, const std::string& documento) {
    return "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg "
           "xmlns=\"" + wsdl + "\">" + documento + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

// An answer document in the SOAP 1.2 envelope the authority writes, its
// result element in the service's namespace `wsdl` (in none when empty).
inline std::string EnvelopeResposta(const std::string& wsdl, const std::string& documento) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg" +
           (wsdl.empty() ? std::string() : " xmlns=\"" + wsdl + "\"") + ">" + documento +
           "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// The protocol of an authorised note as the authority writes it.
inline std::string ProtNFe(const std::string& chave, const std::string& dhRecbto = "2026-05-02T10:30:05-03:00") {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + chave +
           "</chNFe><dhRecbto>" + dhRecbto + "</dhRecbto><nProt>135260000000077</nProt><cStat>100</cStat>"
           "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
}

// The same protocol signed by the authority, its signature as it comes
// (the authority breaks its Base64 texts into lines).
inline std::string ProtNFeAssinado(const std::string& chave) {
    std::string prot = ProtNFe(chave);
    prot.replace(prot.find("<infProt>"), 9, "<infProt Id=\"ID135260000000077\">");
    prot.replace(prot.find("</protNFe>"), 10,
                 "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\n<SignedInfo>\n"
                 "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>\n"
                 "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>\n"
                 "<Reference URI=\"#ID135260000000077\">\n<Transforms>\n"
                 "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>\n"
                 "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>\n</Transforms>\n"
                 "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>\n"
                 "<DigestValue>dGVzdGUgZGUgcmVzdW1vIGRvIHByb3RvY29sbw==</DigestValue>\n</Reference>\n</SignedInfo>\n"
                 "<SignatureValue>QXNzaW5hdHVyYSBkYSBTRUZBWiBkZSB0ZXN0ZQ==\nQXNzaW5hdHVyYQ==</SignatureValue>\n"
                 "<KeyInfo>\n<X509Data>\n<X509Certificate>Q2VydGlmaWNhZG8gZGEgU0VGQVo=\nQ2VydA==</X509Certificate>\n"
                 "</X509Data>\n</KeyInfo>\n</Signature></protNFe>");
    return prot;
}

class WebServicesFixture : public ::testing::Test {
protected:
    std::unique_ptr<TInstalacaoFiscalTeste> instalacao;
    const TPkiTeste& pki = TPkiTeste::Padrao();
    TAutoridadeFiscalTeste* autoridade = nullptr;
    fs::path dir;
    std::unique_ptr<TFiscNFe> nfe;

    void SetUp() override {
        instalacao = std::make_unique<TInstalacaoFiscalTeste>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        autoridade = &instalacao->Autoridade();
        dir = instalacao->Pasta();
        nfe = std::make_unique<TFiscNFe>();
        instalacao->Configurar(*nfe);
    }

    void TearDown() override {
        nfe.reset();
        for (const std::string& erro : autoridade->ErrosInternos()) ADD_FAILURE() << erro;
        instalacao.reset();
    }

    static void UsarPfx(TFiscNFe& c, const std::string& arquivo) { TInstalacaoFiscalTeste::UsarPfx(c, arquivo); }

    // One NFC-e of the fixtures with `itens` items in the component's list.
    NotaFiscal& NovaNota(int itens = 3) {
        NotaFiscal& nota = nfe->NotasFiscais().Add();
        nfefixtures::NFCeItens(nota.NFe, itens);
        // Issued now, in São Paulo, as the authority's clock expects.
        nota.NFe.Ide.dEmi = DataHoraAtualUF(nfe->Configuracoes().WebServices().TimeZoneConf, "SP");
        return nota;
    }
};

}  // namespace webservices

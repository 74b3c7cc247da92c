#pragma once
// The forms in which real servers write an answer's envelope, to send the
// fake authority's answers in (TAutoridadeFiscalTeste::FormaDaResposta).
#include <functional>
#include <regex>
#include <string>
#include <vector>

// One form in which a server may write the answer's HTTP body: the same
// envelope for the XML parser and for the namespaces, written otherwise.
struct TFormaResposta {
    std::string nome;
    std::function<std::string(const std::string&)> escrever;
};

// The forms of the fake authority's plain answer (a SOAP 1.2 envelope, its
// result element `elemento` in the service's namespace) that real servers
// write: blanks where the tags allow them, the result under a prefix, the
// envelope in another form or in SOAP 1.1, lines around the document.
inline std::vector<TFormaResposta> FormasDoResultado(const std::string& elemento) {
    const auto trocar = [](std::string texto, const std::string& de, const std::string& para) {
        for (size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
            texto.replace(p, de.size(), para);
        return texto;
    };
    // The result's start tag, its attributes (with the blank before them) apart.
    const std::regex abertura("<" + elemento + "( [^>]*)?>");
    const auto abrir = [abertura, elemento](const std::string& corpo, const std::string& antes, const std::string& depois) {
        std::smatch m;
        if (!std::regex_search(corpo, m, abertura)) return corpo;
        const std::string atributos = m[1].matched ? m[1].str().substr(1) : "";
        return m.prefix().str() + "<" + elemento + antes + atributos + depois + ">" + m.suffix().str();
    };
    const auto servico = [](const std::string& corpo) {
        std::smatch m;
        std::regex_search(corpo, m, std::regex("xmlns=\"(http://www.portalfiscal.inf.br/nfe/wsdl/[^\"]*)\""));
        return m[1].str();
    };
    const std::string soap12 = "http://www.w3.org/2003/05/soap-envelope";
    return {
        {"quebra de linha antes do namespace", [=](const std::string& c) { return abrir(c, "\n", ""); }},
        {"tabulação na marca de abertura", [=](const std::string& c) { return abrir(c, "\t", "\t"); }},
        {"espaço na marca de fechamento",
         [=](const std::string& c) { return trocar(c, "</" + elemento + ">", "</" + elemento + " >"); }},
        {"quebra de linha na marca de fechamento",
         [=](const std::string& c) { return trocar(c, "</" + elemento + ">", "</" + elemento + "\r\n>"); }},
        {"prefixo ns1 e quebra de linha",
         [=](const std::string& c) {
             std::smatch m;
             if (!std::regex_search(c, m, abertura)) return c;
             const std::string r = m.prefix().str() + "<ns1:" + elemento + "\nxmlns:ns1=\"" + servico(c) + "\">" +
                                   m.suffix().str();
             return trocar(r, "</" + elemento + ">", "</ns1:" + elemento + ">");
         }},
        {"prefixo do resultado declarado no envelope",
         [=](const std::string& c) {
             std::smatch m;
             if (!std::regex_search(c, m, abertura)) return c;
             const std::string r = trocar(m.prefix().str() + "<r:" + elemento + ">" + m.suffix().str(),
                                          "</" + elemento + ">", "</r:" + elemento + ">");
             return trocar(r, "xmlns:soap=\"" + soap12 + "\"", "xmlns:soap=\"" + soap12 + "\" xmlns:r=\"" + servico(c) + "\"");
         }},
        {"aspas simples no namespace",
         [=](const std::string& c) {
             std::smatch m;
             if (!std::regex_search(c, m, abertura)) return c;
             return m.prefix().str() + std::regex_replace(m.str(), std::regex("\"([^\"]*)\""), "'$1'") +
                    m.suffix().str();
         }},
        {"documento entre linhas",
         [=](const std::string& c) {
             std::smatch m;
             if (!std::regex_search(c, m, abertura)) return c;
             return trocar(m.prefix().str() + m.str() + "\n  " + m.suffix().str(), "</" + elemento + ">",
                           "\n</" + elemento + ">");
         }},
        {"envelope no namespace padrão",
         [=](const std::string& c) { return trocar(trocar(c, "xmlns:soap=", "xmlns="), "soap:", ""); }},
        {"envelope com cabeçalho e em linhas",
         [=](const std::string& c) {
             return trocar(trocar(trocar(c, "<soap:Body>", "\n <soap:Header/>\n <soap:Body\n>\n  "), "</soap:Body>",
                                  "\n </soap:Body >\n"),
                           "<soap:Envelope xmlns", "<soap:Envelope\n\txmlns");
         }},
        {"SOAP 1.1 com o prefixo env",
         [=](const std::string& c) {
             return trocar(trocar(trocar(c, soap12, "http://schemas.xmlsoap.org/soap/envelope/"), "soap:", "env:"),
                           "xmlns:soap=", "xmlns:env=");
         }},
    };
}

// The answer of the authority as the web services save it: the CSC
// administration's answer comes through the component's transmit hook and
// its exchange is written to the folder of saved files (the answer alone and
// in its envelope, each masked on its way to the file). Each '@' of the
// input puts the shop's CSC there, in the form the next byte picks ('0' an
// element, '1' CDATA, '2' an attribute, '3' a prefixed element, '4' the
// bare value).
// Properties: every saved file that speaks of codigoCsc is either the whole
// "conteúdo omitido" placeholder or reads with each codigoCsc masked (an
// answer that neither reads nor speaks of it may be saved as it came); no
// saved file holds the CSC more often than the input's document holds it
// outside its codigoCsc elements and attributes (never, when it does not
// read but speaks of codigoCsc).
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscNFe.h"
#include "platform/Utf8.h"
#include "tests/support/Arquivos.h"
#include "EntradaFuzz.h"
#include "SegredosFuzz.h"

namespace {

namespace fs = std::filesystem;

const std::string Csc = "SEGREDO9876543210ZYXWVUTSRQPONMLKJIH";

const std::array<std::string, 5> Formas{
    "<codigoCsc>" + Csc + "</codigoCsc>",
    "<codigoCsc><![CDATA[" + Csc + "]]></codigoCsc>",
    " codigoCsc=\"" + Csc + "\"",
    "<nfe:CodigoCSC xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\">" + Csc + "</nfe:CodigoCSC>",
    Csc,
};

std::string ComOCsc(const std::string& texto) {
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '@') {
            r += texto[i];
            continue;
        }
        const unsigned char forma = i + 1 < texto.size() ? static_cast<unsigned char>(texto[++i] - '0') : 0;
        r += Formas[forma % Formas.size()];
    }
    return r;
}

// A component of NFC-e in homologation (Amazonas, which administers CSCs)
// that saves every exchange to a folder of its own process and answers
// through the hook with the answer of the run.
struct Componente {
    fs::path pasta;
    TFiscNFe nfe;
    std::string resposta;

    Componente() {
        char modelo[] = "/tmp/fuzz_salvar_resposta.XXXXXX";
        if (!mkdtemp(modelo)) std::abort();
        pasta = modelo;
        TConfiguracoesNFe& conf = nfe.Configuracoes();
        conf.Geral().ModeloDF = moNFCe;
        conf.Geral().Salvar = true;
        conf.WebServices().SetUF("AM");
        conf.WebServices().Ambiente = taHomologacao;
        conf.WebServices().Salvar = true;
        conf.Arquivos().SetIniServicos((pasta / "sem-tabela.ini").string());
        conf.Arquivos().SetPathSalvar((pasta / "salvar").string());
        conf.Arquivos().SetPathSchemas(PDV_SCHEMAS);
        nfe.OnTransmit = [this](const std::string&, const std::string&, const std::string&, const std::string&,
                                std::string& retorno, int& http, int&) {
            retorno = resposta;
            http = 200;
        };
    }
    ~Componente() { fs::remove_all(pasta); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static Componente c;
    c.resposta = ComOCsc(TextoFuzz(dados, tamanho));
    try {
        c.nfe.AdministrarCSC("11222333", ioConsultaCSC, 0, "");
    } catch (const EFiscDFeException&) {
    }
    std::vector<std::string> valores;
    std::string resto;
    // A text that neither reads nor speaks of codigoCsc holds no secret; bytes
    // not in UTF-8 are read as Windows-1252, as the services read them.
    const bool secreto =
        Le(utf8::IsValid(c.resposta) ? c.resposta : utf8::FromWin1252(c.resposta), valores, &resto) ||
        Menciona(c.resposta);
    const std::size_t permitidas = Vezes(resto, Csc);
    const std::string declaracao = CDeclaracaoXMLUTF8;
    for (const auto& e : fs::directory_iterator(c.pasta / "salvar")) {
        std::string salvo = LerArquivo(e.path());
        if (secreto && Vezes(salvo, Csc) > permitidas) std::abort();  // the CSC saved
        if (salvo.starts_with(declaracao) && salvo.find(Omitido) == declaracao.size()) salvo.erase(0, declaracao.size());
        // An answer that speaks of no secret may be saved as it came, even
        // when it reads like the start of the placeholder.
        const bool comoVeio = salvo == c.resposta && !secreto;
        if (!comoVeio && (Menciona(salvo) || salvo.starts_with(Omitido)) && !SemSegredos(salvo))
            std::abort();  // a partial text, or a code left unmasked
    }
    fs::remove_all(c.pasta / "salvar");
    return 0;
}

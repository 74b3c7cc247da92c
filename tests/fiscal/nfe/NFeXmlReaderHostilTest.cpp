// Malformed, truncated and hostile texts: each ends with a clear error (or is
// read without its trap), never with a crash, a network access or a blow-up
// of memory.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fiscal/base/FiscExceptions.h"
#include "tests/fiscal/nfe/NFeXmlReaderTestUtil.h"

using namespace leitor_nfe;
namespace fs = std::filesystem;

namespace {

// The message of the exception the reading raises; "" when it reads through.
std::string Falha(const std::string& xml, TNFe& nfe) {
    // Only exceptions derived from Exception are turned into a message; any other type leaves this
    // helper and fails the calling test.
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = xml;
    try {
        leitor.LerXml();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// Peak resident memory of the process, in MB.
long PicoMemoriaMB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB. Because it is a peak, a
    // before/after difference only grows when the reading goes past the highest mark the process
    // had already reached.
    return uso.ru_maxrss / 1024;
}

// A loopback port that counts the connections made to it.
class PortaEscuta {
public:
    PortaEscuta() {
        // sin_port stays zero from the value-initialised address, so bind lets the kernel pick a
        // free loopback port, and getsockname then reads that port back.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
    }
    ~PortaEscuta() { ::close(fd_); }
    int Porta() const { return porta_; }
    bool RecebeuConexao() const {
        pollfd p{fd_, POLLIN, 0};
        // A queued connection makes the listening socket readable, so poll returns above zero.
        // This also catches connections made before the call, with a 200 ms wait for late ones.
        return ::poll(&p, 1, 200) > 0;
    }

private:
    int fd_ = -1;
    int porta_ = 0;
};

// The doctype goes between the prolog and the root. natOp is pasted in unescaped, so entity
// references in it are parsed by the reader.
std::string ComDoctype(const std::string& doctype, const std::string& natOp) {
    return "<?xml version=\"1.0\"?>" + doctype + "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><natOp>" + natOp +
           "</natOp></ide></infNFe></NFe>";
}

TEST(NFeXmlReaderHostil, MalformedAndTruncatedTextsRaiseTheXmlError) {
    const std::string completo = Dado("nfce_proc.xml");
    // The cases are an unclosed ide, plain text, a bare ampersand, half of a real document, the
    // same document without its last 12 bytes, and an embedded NUL. The length-taking constructor
    // keeps the NUL and the 6 bytes after it, where a plain literal would stop at the NUL.
    const std::string textos[] = {
        "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide></NFe>",
        "isto não é XML",
        "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><natOp>A & B</natOp></ide></infNFe></NFe>",
        completo.substr(0, completo.size() / 2),
        completo.substr(0, completo.size() - 12),
        std::string("<NFe>\0</NFe>", 12),
    };
    for (const std::string& xml : textos) {
        TNFe nfe;
        TNFeXmlReader leitor(&nfe);
        leitor.Arquivo = xml;
        EXPECT_THROW(leitor.LerXml(), EFiscXmlException) << xml.substr(0, 60);
    }
}

TEST(NFeXmlReaderHostil, EntityExpansionIsRefusedWithoutBlowingUpMemory) {
    // l0 is 30 characters and each level references the one before it 10 times. l10 would
    // therefore expand to 30 × 10^10 characters if entities were followed.
    std::string dtd = "<!DOCTYPE NFe [<!ENTITY l0 \"lollollollollollollollollollol\">";
    for (int i = 1; i <= 10; ++i) {
        std::string ant = "&l" + std::to_string(i - 1) + ";";
        std::string v;
        for (int k = 0; k < 10; ++k) v += ant;
        dtd += "<!ENTITY l" + std::to_string(i) + " \"" + v + "\">";
    }
    dtd += "]>";
    const long antes = PicoMemoriaMB();
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = ComDoctype(dtd, "&l10;");
    EXPECT_THROW(leitor.LerXml(), EFiscXmlException);
    EXPECT_EQ(nfe.Ide.natOp, "");
    EXPECT_LT(PicoMemoriaMB() - antes, 200);
}

TEST(NFeXmlReaderHostil, ExternalEntitiesAndDtdsAreNeverLoaded) {
    // The pid in the file name keeps parallel test runs from sharing or deleting each other's
    // file.
    const fs::path segredo = fs::temp_directory_path() / ("segredo_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(segredo) << "SEGREDO";
    PortaEscuta porta;
    const std::string url = "http://127.0.0.1:" + std::to_string(porta.Porta()) + "/x";

    // The traps are a file entity, an http entity, an external DTD subset and an external
    // parameter entity. Each must either fail or be read with the reference dropped, so that
    // "A&e;B" gives "AB".
    const std::string textos[] = {
        ComDoctype("<!DOCTYPE NFe [<!ENTITY e SYSTEM \"file://" + segredo.string() + "\">]>", "A&e;B"),
        ComDoctype("<!DOCTYPE NFe [<!ENTITY e SYSTEM \"" + url + "\">]>", "A&e;B"),
        ComDoctype("<!DOCTYPE NFe SYSTEM \"" + url + ".dtd\">", "AB"),
        ComDoctype("<!DOCTYPE NFe [<!ENTITY % p SYSTEM \"" + url + ".ent\"> %p;]>", "AB"),
    };
    for (const std::string& xml : textos) {
        TNFe nfe;
        std::string erro = Falha(xml, nfe);
        EXPECT_EQ(nfe.Ide.natOp.find("SEGREDO"), std::string::npos) << xml;
        if (erro.empty()) {
            EXPECT_EQ(nfe.Ide.natOp, "AB") << xml;
        }
    }
    // This is checked once, after all four texts, so a connection from any of them is caught.
    EXPECT_FALSE(porta.RecebeuConexao());
    fs::remove(segredo);
}

TEST(NFeXmlReaderHostil, HugeTextNodeOrAttributeIsRefused) {
    // 50 MiB of 'A' is used once as the natOp text and once as the Id attribute. The 400 MB bound
    // below is eight times the input.
    const std::string grande(50u * 1024 * 1024, 'A');
    for (const std::string& xml : {ComDoctype("", grande),
                                   "<NFe><infNFe Id=\"" + grande + "\" versao=\"4.00\"/></NFe>"}) {
        const long antes = PicoMemoriaMB();
        TNFe nfe;
        TNFeXmlReader leitor(&nfe);
        leitor.Arquivo = xml;
        EXPECT_THROW(leitor.LerXml(), EFiscXmlException);
        EXPECT_EQ(nfe.Ide.natOp, "");
        EXPECT_EQ(nfe.infNFe.ID, "");
        EXPECT_LT(PicoMemoriaMB() - antes, 400);
    }
}

TEST(NFeXmlReaderHostil, DeepNestingIsRefused) {
    std::string abre, fecha;
    // 100000 nested elements, which a reader that recurses once per level would have to descend
    // through.
    for (int i = 0; i < 100000; ++i) {
        abre += "<a>";
        fecha += "</a>";
    }
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = ComDoctype("", abre + fecha);
    EXPECT_THROW(leitor.LerXml(), EFiscXmlException);
}

} // namespace

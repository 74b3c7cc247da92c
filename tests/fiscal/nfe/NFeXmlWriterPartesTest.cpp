// Emitter, recipient, places, authorised readers and agricultural data.
#include "NFeXmlWriterTeste.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fiscal/NFeFixtures.h"

namespace {

namespace fs = std::filesystem;
using Nomes = std::vector<std::string>;

// Every test starts from the cash NFC-e fixture. Endereco fills a complete recipient address in
// which only the country code varies.
class NFeXmlWriterPartes : public NFeXmlWriterTeste {
protected:
    void SetUp() override { nfefixtures::NFCeDinheiro(nfe); }

    void Endereco(TEnderDest& e, int cPais) {
        e.xLgr = "Rua das Flores";
        e.nro = "7";
        e.xBairro = "Centro";
        e.cMun = 3550308;
        e.xMun = "Sao Paulo";
        e.UF = "SP";
        e.cPais = cPais;
    }
};

// The emitter's address is written with cPais 1058 whatever the model holds, and IE loses its
// punctuation. CEP and fone come from the fixture.
TEST_F(NFeXmlWriterPartes, EmitenteEEnderecoSempreNoBrasil) {
    nfe.Emit.IE = "110.042.490-114";
    nfe.Emit.EnderEmit.cPais = 1600;
    nfe.Emit.IM = "12345";
    nfe.Emit.CNAE = "5611201";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/emit"), (Nomes{"CNPJ", "xNome", "xFant", "enderEmit", "IE", "IM", "CNAE", "CRT"}));
    EXPECT_EQ(Texto("infNFe/emit/IE"), "110042490114");
    EXPECT_EQ(Texto("infNFe/emit/enderEmit/cMun"), "3550308");
    EXPECT_EQ(Texto("infNFe/emit/enderEmit/cPais"), "1058");
    EXPECT_EQ(Texto("infNFe/emit/enderEmit/CEP"), "01304001");
    EXPECT_EQ(Texto("infNFe/emit/enderEmit/fone"), "1133334444");
    // With IM empty the writer leaves out CNAE too, though CNAE is still set. ISENTO is written
    // unchanged.
    nfe.Emit.IE = "ISENTO";
    nfe.Emit.IM = "";
    Gerar();
    EXPECT_EQ(Texto("infNFe/emit/IE"), "ISENTO");
    EXPECT_FALSE(Existe("infNFe/emit/CNAE"));
}

TEST_F(NFeXmlWriterPartes, ConsumidorDaNFCeSoComCPF) {
    // In production, an NFC-e consumer known only by CPF gets a dest holding just the stripped CPF
    // and indIEDest, written as "9".
    nfe.Ide.tpAmb = taProducao;
    nfe.Dest.CNPJCPF = "529.982.247-25";
    nfe.Dest.indIEDest = inNaoContribuinte;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/dest"), (Nomes{"CPF", "indIEDest"}));
    EXPECT_EQ(Texto("infNFe/dest/CPF"), "52998224725");
    EXPECT_EQ(Texto("infNFe/dest/indIEDest"), "9");
}

TEST_F(NFeXmlWriterPartes, NomeDeHomologacaoFicaNoModelo) {
    // In the fixture's test environment the writer replaces the recipient name with the fixed
    // text. It also overwrites nfe.Dest.xNome itself, so the model keeps the change after writing.
    nfe.Dest.CNPJCPF = "52998224725";
    nfe.Dest.xNome = "JOSE DA SILVA";
    Gerar();
    EXPECT_EQ(Texto("infNFe/dest/xNome"), "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    EXPECT_EQ(nfe.Dest.xNome, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
}

TEST_F(NFeXmlWriterPartes, DestinatarioNoExterior) {
    // Country 1600 makes the recipient foreign. idEstrangeiro comes first and is empty although a
    // CPF is set. The address gets the fixed code 9999999, EXTERIOR and EX, and no alert is raised
    // on that code.
    Endereco(nfe.Dest.EnderDest, 1600);
    nfe.Dest.EnderDest.xPais = "CHINA";
    nfe.Dest.CNPJCPF = "52998224725";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/dest")[0], "idEstrangeiro");
    EXPECT_EQ(Texto("infNFe/dest/idEstrangeiro"), "");
    EXPECT_EQ(Texto("infNFe/dest/enderDest/cMun"), "9999999");
    EXPECT_EQ(Texto("infNFe/dest/enderDest/xMun"), "EXTERIOR");
    EXPECT_EQ(Texto("infNFe/dest/enderDest/UF"), "EX");
    EXPECT_EQ(Texto("infNFe/dest/enderDest/cPais"), "1600");
    EXPECT_EQ(Alertas("E10/cMun"), 0);
}

// A country code of 0 is "not informed": the place stays in Brazil.
TEST_F(NFeXmlWriterPartes, LocalSemPaisFicaNoBrasil) {
    TRetirada& r = nfe.Retirada;
    r.xLgr = "Rua do Deposito";
    r.nro = "10";
    r.xBairro = "Bras";
    r.cMun = 3550308;
    r.xMun = "Sao Paulo";
    r.UF = "SP";
    r.CNPJCPF = "11222333000181";
    Gerar();
    // Without cPais no cPais element is written, and the given municipality and UF are kept.
    EXPECT_EQ(Filhos("infNFe/retirada"),
              (Nomes{"CNPJ", "xLgr", "nro", "xBairro", "cMun", "xMun", "UF"}));
    EXPECT_EQ(Texto("infNFe/retirada/cMun"), "3550308");
    EXPECT_EQ(Texto("infNFe/retirada/UF"), "SP");
    // A foreign country on the same model turns the municipality name into EXTERIOR and writes
    // cPais.
    r.cPais = 1600;
    Gerar();
    EXPECT_EQ(Texto("infNFe/retirada/xMun"), "EXTERIOR");
    EXPECT_EQ(Texto("infNFe/retirada/cPais"), "1600");
}

TEST_F(NFeXmlWriterPartes, EntregaComOsMesmosCamposEIdsG) {
    TEntrega& e = nfe.Entrega;
    e.xLgr = "Rua da Entrega";
    e.nro = "5";
    e.xBairro = "Centro";
    // The code 1234567 is still written, but it raises one G07 alert.
    e.cMun = 1234567;
    e.xMun = "Lugar";
    e.UF = "SP";
    e.IE = "110.042.490.114";
    e.Email = "a@b.com";
    Gerar();
    // email is written before IE, and the IE loses its dots.
    EXPECT_EQ(Filhos("infNFe/entrega"), (Nomes{"xLgr", "nro", "xBairro", "cMun", "xMun", "UF", "email", "IE"}));
    EXPECT_EQ(Texto("infNFe/entrega/IE"), "110042490114");
    EXPECT_EQ(Alertas("G07/cMun(Código IBGE do município) - Conteúdo inválido"), 1);
    // A street of spaces alone drops the whole entrega group.
    nfe.Entrega.xLgr = "  ";
    Gerar();
    EXPECT_FALSE(Existe("infNFe/entrega"));
}

// Each row gives an indicator, an IE and a model, with the expected text or nullptr for no
// element. Every row reuses the fixture's model and writer and overwrites the fields it needs.
TEST_F(NFeXmlWriterPartes, InscricaoDoDestinatario) {
    struct Caso {
        TindIEDest ind;
        const char* ie;
        int modelo;
        const char* escrito;  // nullptr: no IE element
    };
    // An exempt or non-contributor recipient gets no IE, even when one is given. A contributor's
    // IE is stripped. A blank IE is left out on model 65 but written empty on 55.
    const Caso casos[] = {
        {inIsento, "110042490114", 65, nullptr},      {inContribuinte, "110.042.490.114", 65, "110042490114"},
        {inContribuinte, "ISENTO", 55, "ISENTO"},      {inContribuinte, "   ", 65, nullptr},
        {inContribuinte, "   ", 55, ""},               {inNaoContribuinte, "", 55, nullptr},
    };
    for (const Caso& c : casos) {
        nfe.Ide.modelo = c.modelo;
        nfe.Dest.CNPJCPF = "45997418000153";
        nfe.Dest.indIEDest = c.ind;
        nfe.Dest.IE = c.ie;
        Endereco(nfe.Dest.EnderDest, 1058);
        Gerar();
        if (c.escrito)
            EXPECT_EQ(Texto("infNFe/dest/IE"), c.escrito) << c.ie;
        else
            EXPECT_FALSE(Existe("infNFe/dest/IE")) << c.ie;
    }
}

TEST_F(NFeXmlWriterPartes, AntesDe310SemIndicadorDaIE) {
    // Before 3.10 the indicator element is left out, and the writer resets the model's indIEDest
    // to inContribuinte.
    nfe.infNFe.Versao = 3.00;
    nfe.Dest.CNPJCPF = "45997418000153";
    nfe.Dest.indIEDest = inNaoContribuinte;
    Gerar();
    EXPECT_FALSE(Existe("infNFe/dest/indIEDest"));
    EXPECT_EQ(nfe.Dest.indIEDest, inContribuinte);
}

TEST_F(NFeXmlWriterPartes, CodigoDoPais) {
    nfe.Dest.CNPJCPF = "45997418000153";
    // Of these three codes, only 1008 raises E14.
    for (auto [pais, alertas] : {std::pair{1058, 0}, std::pair{1007, 0}, std::pair{1008, 1}}) {
        Endereco(nfe.Dest.EnderDest, pais);
        Gerar();
        EXPECT_EQ(Alertas("E14/cPais(Código do País) - Conteúdo inválido"), alertas) << pais;
    }
}

TEST_F(NFeXmlWriterPartes, ValidarInscricoes) {
    // The option turns on registration checks. An empty emitter IE raises "Nenhum valor
    // informado", and the invalid SUFRAMA number raises E18.
    writer.Opcoes().ValidarInscricoes = true;
    nfe.Emit.IE = "";
    nfe.Dest.CNPJCPF = "45997418000153";
    nfe.Dest.ISUF = "12AB";  // the check raises for it: an invalid number here
    Gerar();
    EXPECT_EQ(Alertas("C17/IE(Inscrição Estadual) - Nenhum valor informado"), 1);
    EXPECT_EQ(Alertas("E18/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido"), 1);
    nfe.Emit.IE = "110042490114";
    nfe.Ide.cUF = 99;  // no state to check the registration against
    Gerar();
    EXPECT_EQ(Alertas("C17/IE(Inscrição Estadual) - Conteúdo inválido"), 1);
    // With the option off neither alert remains. This also shows that each Gerar rebuilds the
    // alert list rather than keeping earlier runs' alerts.
    writer.Opcoes().ValidarInscricoes = false;
    Gerar();
    EXPECT_EQ(Alertas("C17/IE"), 0);
    EXPECT_EQ(Alertas("E18/ISUF(Inscrição na SUFRAMA) - Conteúdo inválido"), 0);
}

// Emitter (state of cUF), recipient (state of its address) and carrier (its own
// UF) checked by the state's rule: only an alert, never an exception.
TEST_F(NFeXmlWriterPartes, InscricoesConferidasPelaRegraDaUF) {
    // Model 55, a contributor recipient with a Brazilian address and a named carrier put all three
    // IE owners in play.
    writer.Opcoes().ValidarInscricoes = true;
    nfe.Ide.modelo = 55;
    nfe.Dest.CNPJCPF = "45997418000153";
    nfe.Dest.indIEDest = inContribuinte;
    Endereco(nfe.Dest.EnderDest, 1058);
    nfe.Transp.Transporta.xNome = "TRANSPORTES EXEMPLO";
    struct Caso {
        const char* emit;
        const char* dest;
        const char* transp;
        const char* ufTransp;
        int c17, e17, x07;
    };
    // The rows are valid formatted numbers, ISENTO everywhere, the same numbers with the last
    // digit changed, numbers swapped between states, and a carrier without a UF. The last three
    // columns are the expected C17, E17 and X07 counts.
    const Caso casos[] = {
        {"110.042.490-114", "110042490114", "0623079040081", "MG", 0, 0, 0},
        {"ISENTO", "ISENTO", "ISENTO", "MG", 0, 0, 0},
        {"110042490115", "110042490115", "0623079040082", "MG", 1, 1, 1},
        {"110042490114", "0623079040081", "110042490114", "MG", 0, 1, 1},  // right number, wrong state
        {"110042490114", "110042490114", "110042490114", "", 0, 0, 1},     // carrier without UF
    };
    for (const auto& c : casos) {
        nfe.Emit.IE = c.emit;
        nfe.Dest.IE = c.dest;
        nfe.Transp.Transporta.IE = c.transp;
        nfe.Transp.Transporta.UF = c.ufTransp;
        // The ASSERT ends the loop at the first row whose checks throw.
        ASSERT_NO_THROW(Gerar()) << c.emit;
        EXPECT_EQ(Alertas("C17/IE(Inscrição Estadual) - Conteúdo inválido"), c.c17) << c.emit;
        EXPECT_EQ(Alertas("E17/IE(Inscrição Estadual) - Conteúdo inválido"), c.e17) << c.dest;
        EXPECT_EQ(Alertas("X07/IE(Inscrição Estadual) - Conteúdo inválido"), c.x07) << c.transp;
    }
}

TEST_F(NFeXmlWriterPartes, MaisDe10AutorizadosTodosEscritosComAlerta) {
    // All eleven authorised readers are written despite the limit of ten, and one G50 alert is
    // raised. The first has a ten-digit number, written as an eleven-digit CPF with a leading
    // zero.
    for (int i = 0; i < 11; ++i) nfe.autXML.New().CNPJCPF = "11222333000181";
    nfe.autXML[0].CNPJCPF = "5299822472";
    Gerar();
    EXPECT_EQ(No("infNFe")->Childrens().FindAll("autXML").size(), 11u);
    EXPECT_EQ(Texto("infNFe/autXML[0]/CPF"), "05299822472");
    EXPECT_EQ(Alertas("G50/autXML() - Número de ocorrências maior que o máximo permitido - Máximo 10"), 1);
}

TEST_F(NFeXmlWriterPartes, Agropecuario) {
    Gerar();
    EXPECT_FALSE(Existe("infNFe/agropecuario"));
    // A transit guide alone makes agropecuario appear, as the last child of infNFe.
    nfe.agropecuario.guiaTransito.tpGuia = tpgGTA;
    nfe.agropecuario.guiaTransito.UFGuia = "SP";
    nfe.agropecuario.guiaTransito.nGuia = "123";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/agropecuario/guiaTransito"), (Nomes{"tpGuia", "UFGuia", "nGuia"}));
    EXPECT_EQ(Filhos("infNFe").back(), "agropecuario");
    // Once a defensivo exists, only defensivo is written, and the filled guiaTransito is left out.
    nfe.agropecuario.defensivo.New() = {};
    auto& d = nfe.agropecuario.defensivo[0];
    d.nReceituario = "R-1";
    d.CPFRespTec = "52998224725";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/agropecuario"), Nomes{"defensivo"});
}

class NFeXmlWriterMunicipios : public NFeXmlWriterPartes {
protected:
    // The process id makes the directory unique to each test process, so concurrent runs don't
    // share the municipality file.
    fs::path pasta = fs::temp_directory_path() / ("nfe_municipios_" + std::to_string(::getpid()));
    void SetUp() override {
        NFeXmlWriterPartes::SetUp();
        fs::create_directories(pasta);
        // The table holds one "code;name" line per municipality, with São Paulo written with its
        // accent.
        std::ofstream(pasta / "FiscIBGE.txt") << "3550308;São Paulo\n3304557;Rio de Janeiro\n";
        // Normalisation reads from this directory, and TearDown deletes it after each test.
        writer.Opcoes().NormatizarMunicipios = true;
        writer.Opcoes().PathArquivoMunicipios = pasta.string();
        nfe.Dest.CNPJCPF = "45997418000153";
    }
    void TearDown() override { fs::remove_all(pasta); }
};

TEST_F(NFeXmlWriterMunicipios, CodigoPeloNomeENomePeloCodigo) {
    Endereco(nfe.Dest.EnderDest, 1058);
    // With cMun 0 the code is found by name, with UF RJ. With a code and no name or UF, both are
    // filled in: the name comes out as "Sao Paulo", without the file's accent, and the UF as SP.
    nfe.Dest.EnderDest.cMun = 0;
    nfe.Dest.EnderDest.xMun = "Rio de Janeiro";
    nfe.Dest.EnderDest.UF = "RJ";
    Gerar();
    EXPECT_EQ(Texto("infNFe/dest/enderDest/cMun"), "3304557");
    nfe.Dest.EnderDest.cMun = 3550308;
    nfe.Dest.EnderDest.xMun = "";
    nfe.Dest.EnderDest.UF = "";
    Gerar();
    EXPECT_EQ(Texto("infNFe/dest/enderDest/xMun"), "Sao Paulo");
    EXPECT_EQ(Texto("infNFe/dest/enderDest/UF"), "SP");
}

} // namespace

// The approximate-tax CSV reader: the real file's shape, quoting, decimal
// separators, encodings, skipped lines, and files that are not the table.
#include <gtest/gtest.h>

#include "backoffice/estoque/TabelaIBPT.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"

namespace {

// The header as published, with CRLF line endings.
const std::string CabecalhoPublicado =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
    "vigenciainicio;vigenciafim;chave;versao;fonte\r\n";

// A published row ending in CRLF. Only the federal rate and the kind can vary; validity, key,
// version and source are fixed.
std::string LinhaPublicada(const std::string& codigo, const std::string& ex, const std::string& descricao,
                           const std::string& federal = "13,45", const std::string& tipo = "0") {
    return codigo + ";" + ex + ";" + tipo + ";" + descricao + ";" + federal + ";15,45;18,00;0,00;" +
           "01/07/2025;31/12/2025;A1B2C3;25.2.F;IBPT/empresometro.com.br\r\n";
}

TEST(TabelaIBPT, ArquivoNoFormatoPublicado) {
    // The second row has a seven-digit code, ex "01", and a quoted description with a semicolon
    // inside it.
    const auto t = LeTabelaIBPT(CabecalhoPublicado + LinhaPublicada("01012100", "", "Cavalos reprodutores de raça pura") +
                                LinhaPublicada("1012900", "01", "\"Outros; cavalos\"") +
                                LinhaPublicada("22021000", "", "Águas, incluídas as águas minerais, com adição de açúcar"));
    ASSERT_EQ(t.linhas.size(), 3u);
    EXPECT_EQ(t.linhas[0].codigo, "01012100");
    EXPECT_EQ(t.linhas[0].ex, 0);
    EXPECT_EQ(t.linhas[0].descricao, "Cavalos reprodutores de raca pura");
    EXPECT_DOUBLE_EQ(t.linhas[0].nacionalFederal, 13.45);
    EXPECT_DOUBLE_EQ(t.linhas[0].importadosFederal, 15.45);
    EXPECT_DOUBLE_EQ(t.linhas[0].estadual, 18);
    // A code whose leading zero a spreadsheet dropped gets it back; "01" is 1.
    EXPECT_EQ(t.linhas[1].codigo, "01012900");
    EXPECT_EQ(t.linhas[1].ex, 1);
    // The quotes are dropped and the inner semicolon stays as text.
    EXPECT_EQ(t.linhas[1].descricao, "Outros; cavalos");
    EXPECT_EQ(t.linhas[2].descricao, "Aguas, incluidas as aguas minerais, com adicao de acucar");
    // Validity, version, key and source are read into fields of the whole table, not of each row.
    ASSERT_TRUE(t.vigenciaInicio && t.vigenciaFim);
    EXPECT_EQ(FormatBR::Data(*t.vigenciaInicio), "01/07/2025");
    EXPECT_EQ(FormatBR::Data(*t.vigenciaFim), "31/12/2025");
    EXPECT_EQ(t.versao, "25.2.F");
    EXPECT_EQ(t.chave, "A1B2C3");
    EXPECT_EQ(t.fonte, "IBPT/empresometro.com.br");
    EXPECT_EQ(t.ignoradas, 0);
}

TEST(TabelaIBPT, Aliquotas) {
    // Comma or dot decimals and either thousands separator are accepted. Empty, non-numeric and
    // negative text give 0, spaces are trimmed, and a leading comma reads as 0.5.
    const struct {
        const char* texto;
        double valor;
    } casos[] = {{"13,45", 13.45}, {"13.45", 13.45}, {"1.234,56", 1234.56}, {"1,234.56", 1234.56},
                 {"7", 7},         {"", 0},          {"abc", 0},           {"-5,00", 0},
                 {" 4,2 ", 4.2},   {",5", 0.5}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(AliquotaIBPT(c.texto), c.valor) << c.texto;
}

TEST(TabelaIBPT, SemAcentosTrocaSoAsLetrasDaLista) {
    // Only the listed accented letters are replaced. ñ, ß, digits and symbols pass through
    // unchanged.
    EXPECT_EQ(SemAcentos("Ação É çÇ ÃÕ ñ Ü ü ß 100% ok"), "Acao E cC AO ñ U u ß 100% ok");
    EXPECT_EQ(SemAcentos("áäàãâÁÄÀÃÂéëèêÉËÈÊíïìîÍÏÌÎóöòõôÓÖÒÕÔúüùûÚÜÙÛçÇ"),
              "aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC");
}

TEST(TabelaIBPT, Latin1EUtf8ComBomLeemIgual) {
    const std::string utf8 = CabecalhoPublicado + LinhaPublicada("84713012", "", "Máquinas portáteis de peso <= 3,5kg");
    std::string latin1 = utf8;
    // Swaps the two-byte UTF-8 "á" for its single-byte Latin-1 form, so the same row arrives in a
    // different encoding.
    latin1.replace(latin1.find("á"), 2, "\xE1");
    const auto a = LeTabelaIBPT(latin1);
    // UTF-8 with a byte order mark must give the same description as Latin-1.
    const auto b = LeTabelaIBPT("\xEF\xBB\xBF" + utf8);
    ASSERT_EQ(a.linhas.size(), 1u);
    ASSERT_EQ(b.linhas.size(), 1u);
    EXPECT_EQ(a.linhas[0].descricao, "Maquinas portateis de peso <= 3,5kg");
    EXPECT_EQ(b.linhas[0].descricao, a.linhas[0].descricao);
}

TEST(TabelaIBPT, LinhasDeixadasDeFora) {
    // 12 fields, an empty kind, a code with letters, an NCM of 9 digits:
    // skipped and counted; the "Ex" quoting of some published files is read;
    // an empty line is passed over, the lines after it read.
    const std::string doze = "01012100;;0;Doze campos;1;2;3;4;01/07/2025;31/12/2025;K;V\n";
    const std::string semTipo = "01012100;;;Sem tipo;1;2;3;4;01/07/2025;31/12/2025;K;V;F\n";
    const std::string letras = "0101X100;;0;Letras;1;2;3;4;01/07/2025;31/12/2025;K;V;F\n";
    // Quotes around Ex inside a quoted field are read, and all of them are dropped (see the
    // expected "Carcacas Ex bovinas").
    const std::string exAspas = "02011000;;0;\"Carcaças \"Ex\" bovinas\";1;2;3;4;01/07/2025;31/12/2025;K;V;F\n";
    // "010121000" is nine digits with kind 0, an NCM too long, so it is left out. "\n\r\n"
    // supplies two empty lines.
    const auto t = LeTabelaIBPT(CabecalhoPublicado + doze + semTipo + letras + LinhaPublicada("010121000", "", "NCM longo") +
                                LinhaPublicada("01012100", "", "Fica") + exAspas + "\n\r\n" +
                                LinhaPublicada("01019000", "", "Depois da linha vazia"));
    ASSERT_EQ(t.linhas.size(), 3u);
    EXPECT_EQ(t.linhas[0].descricao, "Fica");
    EXPECT_EQ(t.linhas[1].descricao, "Carcacas Ex bovinas");
    EXPECT_EQ(t.linhas[2].descricao, "Depois da linha vazia");
    // The four left out are the twelve-field, empty-kind, letters and long-NCM lines. Empty lines
    // are not counted.
    EXPECT_EQ(t.ignoradas, 4);

    // Only 12-field lines: no rows (the import then leaves the table alone).
    EXPECT_TRUE(LeTabelaIBPT(CabecalhoPublicado + doze + doze).linhas.empty());
}

TEST(TabelaIBPT, CodigosDeServicoFicamComoEscritos) {
    // Kinds 1 and 2 are services, whose codes are not padded: "0101" stays four digits. The
    // ten-digit service code is left out.
    const auto t = LeTabelaIBPT(CabecalhoPublicado + LinhaPublicada("101011100", "", "Servicos de construcao", "13,45", "1") +
                                LinhaPublicada("0101", "", "Analise de sistemas", "13,45", "2") +
                                LinhaPublicada("1010111000", "", "Dez digitos", "13,45", "1"));
    ASSERT_EQ(t.linhas.size(), 2u);
    EXPECT_EQ(t.linhas[0].codigo, "101011100");
    EXPECT_EQ(t.linhas[0].tipo, 1);
    EXPECT_EQ(t.linhas[1].codigo, "0101");
    EXPECT_EQ(t.ignoradas, 1);
}

TEST(TabelaIBPT, UltimaLinhaSemQuebraInteiraELida) {
    std::string semQuebra = CabecalhoPublicado + LinhaPublicada("01012100", "", "Cavalos") + LinhaPublicada("01012900", "", "Outros");
    // Removes the final CRLF, so the last row ends without a line break.
    semQuebra.resize(semQuebra.size() - 2);
    const auto t = LeTabelaIBPT(semQuebra);
    ASSERT_EQ(t.linhas.size(), 2u);
    EXPECT_EQ(t.linhas[1].codigo, "01012900");

    std::string sozinha = CabecalhoPublicado + LinhaPublicada("01012100", "", "Cavalos");
    // pop_back removes only the LF, leaving a trailing CR.
    sozinha.pop_back();
    EXPECT_EQ(LeTabelaIBPT(sozinha).linhas.size(), 1u);
}

// A rate is a percentage: a line with one above 100 is left out (100 itself
// stays); "Ex" quoting over a whole line reads as a few quotes do.
TEST(TabelaIBPT, AliquotaAcimaDeCemDeixaALinhaDeFora) {
    // A federal rate of exactly 100,00 stays. 100,01, 1345, and state 180 and municipal 400 each
    // push a line out, giving 4 left out.
    const auto t = LeTabelaIBPT(CabecalhoPublicado + LinhaPublicada("01012100", "", "Cem", "100,00") +
                                LinhaPublicada("01012900", "", "Cento e um", "100,01") +
                                LinhaPublicada("01019000", "", "Mil e trezentos", "1345") +
                                "01019010;;0;Estadual;1;2;180,00;4;01/07/2025;31/12/2025;K;V;F\n" +
                                "01019020;;0;Municipal;1;2;3;400;01/07/2025;31/12/2025;K;V;F\n");
    ASSERT_EQ(t.linhas.size(), 1u);
    EXPECT_EQ(t.linhas[0].descricao, "Cem");
    EXPECT_EQ(t.ignoradas, 4);

    std::string muitosEx = "02011000;;0;\"Carnes";
    // 2000 quoted "Ex" in one field must still read as a single row.
    for (int i = 0; i < 2000; ++i) muitosEx += " \"Ex\"";
    const auto ex = LeTabelaIBPT(CabecalhoPublicado + muitosEx + "\";1;2;3;4;01/07/2025;31/12/2025;K;V;F\n");
    ASSERT_EQ(ex.linhas.size(), 1u);
    EXPECT_EQ(ex.linhas[0].descricao.substr(0, 12), "Carnes Ex Ex");
}

TEST(TabelaIBPT, ArquivosQueNaoSaoATabela) {
    // A well-formed two-row file, cut at different places in the cases below.
    const std::string bom = CabecalhoPublicado + LinhaPublicada("01012100", "", "Cavalos") + LinhaPublicada("01012900", "", "Outros");
    std::string utf16;
    for (char c : bom) utf16 += std::string{c, '\0'};
    const struct {
        // motivo must appear in the exception text.
        std::string nome, conteudo, motivo;
    } casos[] = {
        {"vazio", "", "vazio"},
        {"outro cabeçalho", "ncm;descricao;aliquota\n01012100;Cavalos;13,45\n", "cabeçalho"},
        {"página HTML", "<html><body>Acesso negado</body></html>", "cabeçalho"},
        {"cortado no meio", bom.substr(0, bom.size() - 20), "incompleto"},
        {"cortado num separador", bom.substr(0, bom.size() - 26), "incompleto"},
        {"cortado na fonte", bom.substr(0, bom.size() - 6), "incompleto"},
        {"UTF-16", utf16, "codificação"},
        {"vigência ao contrário",
         CabecalhoPublicado + "01012100;;0;Cavalos;1;2;3;4;01/07/2025;30/06/2025;K;V;F\r\n", "vigência termina antes"},
    };
    // Every case must throw Exception; returning a table fails the test.
    for (const auto& c : casos) {
        try {
            LeTabelaIBPT(c.conteudo);
            ADD_FAILURE() << c.nome << ": aceito";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.motivo), std::string::npos) << c.nome << ": " << e.what();
        }
    }
}

} // namespace

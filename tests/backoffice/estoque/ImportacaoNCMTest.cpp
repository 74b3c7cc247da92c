// The approximate-tax table import on a real database: the table replaced in
// one transaction, rows the database refuses left out, broken files and
// failed downloads leaving the old table whole, and the download from an
// HTTPS server on 127.0.0.1 whose certificate is checked.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/estoque/ImportacaoNCM.h"
#include "backoffice/estoque/uImportaNCM.h"
#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/db/DbValue.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/ServidorHttpsTeste.h"
#include "tests/support/pos/udmFixture.h"

namespace {

// Header of the published table: thirteen field names separated by semicolons. Here it ends with a
// bare LF, while the reader tests use CRLF.
const std::string Cabecalho = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                              "vigenciainicio;vigenciafim;chave;versao;fonte\n";

// A date as the database gives it back (the table writes it as FormatBR::Data does).
std::string DiaIso(TDateTime d) { return TDbValue::DateValue(d).AsString(); }

// A table in force today: from a month ago to eleven months on.
const TDateTime Inicio = Date() - 30, Fim = Date() + 335;

// Builds one 13-field row of kind 0 with fixed rates written with decimal commas, as published.
// Validity runs from Inicio to fim, both written with FormatBR::Data. An empty ex is stored as 0
// on import.
std::string Linha(const std::string& codigo, const std::string& ex, const std::string& descricao,
                  const std::string& versao = "25.2.F", TDateTime fim = Fim) {
    return codigo + ";" + ex + ";0;" + descricao + ";13,45;15,45;18,00;0,00;" + FormatBR::Data(Inicio) + ";" +
           FormatBR::Data(fim) + ";A1B2C3;" + versao + ";IBPT/empresometro.com.br\n";
}

// Three rows with accents and an ex of "01". Tests both import this as a file and serve it for
// download. The stored descriptions lose their accents and ex "01" is stored as 1.
const std::string Nova = Cabecalho + Linha("01012100", "", "Cavalos reprodutores de raça pura") +
                         Linha("01012900", "01", "Outros cavalos") +
                         Linha("22021000", "", "Águas com adição de açúcar, É GELADA");

// Each test on this fixture starts with ncm holding only one old row. A test can then tell whether
// the old table survived by comparing Tabela() with antiga_.
class ImportacaoNCM : public ModuloDados {
protected:
    void SetUp() override {
        ModuloDados::SetUp();
        // Clears ncm so the old row inserted next is the only one.
        Grava("delete from ncm");
        // The old row has no validity dates and no source, so those places are empty when Tabela
        // renders it.
        Grava("insert into ncm (codigo, ex, descricao, nacionalfederal, importadosfederal, estadual, municipal, versao) "
              "values ('99999999', 0, 'TABELA ANTIGA', 1, 2, 3, 4, '24.1.A')");
    }
    // Writes conteudo byte for byte under pasta_ and returns the path. Binary mode prevents
    // line-ending translation. Reusing a name overwrites the earlier file.
    std::string Arquivo(const std::string& nome, const std::string& conteudo) {
        const std::string caminho = pasta_ + nome;
        std::ofstream(caminho, std::ios::binary) << conteudo;
        return caminho;
    }
    // Imports the file through the screen's "Arquivo" method.
    void ImportaArquivo(TfImportaNCM& f, const std::string& caminho) {
        // Button 0 of rgMetodo picks the file method. EscolheArquivo is replaced, so no file
        // dialog opens. The lambda holds its own copy of the path.
        f.rgMetodo->button(0)->setChecked(true);
        f.EscolheArquivo = [caminho] { return caminho; };
        f.BtnAtualizaNCMClick();
    }
    // Each ncm row becomes one "|"-joined string, ordered by code and ex. A comparison therefore
    // covers both the values and the order.
    static std::vector<std::string> Tabela() {
        return Linhas("select codigo, ex, descricao, nacionalfederal, importadosfederal, estadual, municipal, "
                      "vigenciainicio, vigenciafim, versao, fonte from ncm order by codigo, ex");
    }
    // The old row as Tabela renders it: rates with two decimals, and empty validity and source
    // fields.
    const std::vector<std::string> antiga_{"99999999|0|TABELA ANTIGA|1.00|2.00|3.00|4.00|||24.1.A|"};
};

TEST_F(ImportacaoNCM, ArquivoSubstituiATabelaEMostraAVersao) {
    TfImportaNCM f(*dm_, nullptr);
    f.FormShow();
    // Before any import the status panel counts the single old row.
    EXPECT_EQ(f.stbPainel[0]->text().toStdString(), "Registros encontrados ( 1 )");
    ImportaArquivo(f, Arquivo("ibpt.csv", Nova));
    // Dates come back in TDbValue's form, not the dd/mm/yyyy the file uses, so the expected text
    // is built with DiaIso.
    const std::string vigencia = DiaIso(Inicio) + "|" + DiaIso(Fim);
    EXPECT_EQ(Tabela(), (std::vector<std::string>{
                            "01012100|0|Cavalos reprodutores de raca pura|13.45|15.45|18.00|0.00|" + vigencia +
                                "|25.2.F|IBPT/empresometro.com.br",
                            "01012900|1|Outros cavalos|13.45|15.45|18.00|0.00|" + vigencia +
                                "|25.2.F|IBPT/empresometro.com.br",
                            "22021000|0|Aguas com adicao de acucar, E GELADA|13.45|15.45|18.00|0.00|" + vigencia +
                                "|25.2.F|IBPT/empresometro.com.br"}));
    EXPECT_EQ(dialogos_->Shown().back().kind, DialogKind::Information);
    EXPECT_EQ(dialogos_->Shown().back().text, "Tabela Atualizada com Sucesso\n3 registros importados.");
    EXPECT_EQ(f.stbPainel[0]->text().toStdString(), "Registros encontrados ( 3 )");
    EXPECT_EQ(f.stbPainel[1]->text().toStdString(), "Versão : 25.2.F");
    EXPECT_EQ(f.stbPainel[2]->text().toStdString(),
              "Vigência de " + FormatBR::Data(Inicio) + " até " + FormatBR::Data(Fim));
    // The progress bar ends at the number of rows imported.
    EXPECT_EQ(f.pbProgresso->value(), 3);
    EXPECT_TRUE(f.BtnAtualizaNCM->isEnabled());
    EXPECT_FALSE(f.lblAguarde->isVisible());

    // The same file again: the same rows, not twice as many.
    const auto primeira = Tabela();
    // Importing the same file again must replace the rows, not add to them.
    ImportaArquivo(f, Arquivo("ibpt.csv", Nova));
    EXPECT_EQ(Tabela(), primeira);
}

// A table whose validity has ended is imported all the same, with a
// warning naming its end; one in force until today is not warned about.
TEST_F(ImportacaoNCM, TabelaVencidaEntraComAviso) {
    // A table ending yesterday has expired and draws the warning. One ending today is the boundary
    // case that counts as still in force.
    const TDateTime ontem = Date() - 1, hoje = Date();
    const std::string tabela = Cabecalho + Linha("01012100", "", "Cavalos", "25.1.A", ontem) +
                               Linha("01012900", "", "Outros cavalos", "25.1.A", ontem);
    TfImportaNCM f(*dm_, nullptr);
    f.FormShow();
    ImportaArquivo(f, Arquivo("vencida.csv", tabela));
    // Asserted first so that back() below never runs on an empty list.
    ASSERT_FALSE(dialogos_->Shown().empty());
    EXPECT_EQ(dialogos_->Shown().back().kind, DialogKind::Warning);
    EXPECT_EQ(dialogos_->Shown().back().text,
              "Tabela Atualizada com Sucesso\n2 registros importados.\n\nAtenção: a vigência desta tabela terminou em " +
                  FormatBR::Data(ontem) +
                  ". Os tributos aproximados podem estar desatualizados: importe a tabela vigente do IBPT.");
    EXPECT_EQ(Linhas("select codigo, versao from ncm order by codigo"),
              (std::vector<std::string>{"01012100|25.1.A", "01012900|25.1.A"}));

    // Validity ending today gives an Information dialog. With a count of 1 the text uses the
    // singular "registro importado".
    ImportaArquivo(f, Arquivo("ate-hoje.csv", Cabecalho + Linha("01012100", "", "Cavalos", "25.2.A", hoje)));
    EXPECT_EQ(dialogos_->Shown().back().kind, DialogKind::Information);
    EXPECT_EQ(dialogos_->Shown().back().text, "Tabela Atualizada com Sucesso\n1 registro importado.");
}

TEST_F(ImportacaoNCM, OArquivoInteiroEntraComOsServicosEAContagem) {
    // Twelve NCM rows with an empty line after the third, an NBS service
    // row, a skipped line, and the last line without its line break.
    std::string arquivo = Cabecalho;
    // std::to_string gives seven digits, such as "1012101". The reader restores the leading zero,
    // giving "01012101".
    for (int i = 1; i <= 12; ++i) {
        arquivo += Linha(std::to_string(1012100 + i), "", "Linha " + std::to_string(i));
        // The empty line after the third row is passed over and is not counted as left out.
        if (i == 3) arquivo += "\n";
    }
    // This row has only twelve fields (no source), so it is the one line counted as left out.
    arquivo += "01019000;;0;Doze campos;1;2;3;4;01/07/2025;31/12/2025;K;V\n";
    // A nine-digit service code of kind 1, stored as written. With no final line break it also
    // checks that the last line is still read.
    arquivo += "101011100;;1;Servicos de construcao de edificacoes;13,45;15,45;18,00;0,00;" +
               FormatBR::Data(Inicio) + ";" + FormatBR::Data(Fim) + ";A1B2C3;25.2.F;IBPT/empresometro.com.br";
    TfImportaNCM f(*dm_, nullptr);
    f.FormShow();
    ImportaArquivo(f, Arquivo("ibpt.csv", arquivo));
    // 12 NCM rows plus 1 service row give 13 imported. Only the twelve-field line is reported as
    // left out.
    EXPECT_EQ(dialogos_->Shown().back().text,
              "Tabela Atualizada com Sucesso\n13 registros importados.\n1 linha deixada de fora.");
    const auto codigos = Linhas("select codigo from ncm order by codigo");
    ASSERT_EQ(codigos.size(), 13u);
    // codigos[11] is the twelfth NCM row; the service code sorts last as a string.
    EXPECT_EQ(codigos.front(), "01012101");
    EXPECT_EQ(codigos[11], "01012112");
    EXPECT_EQ(codigos.back(), "101011100");
    EXPECT_EQ(f.stbPainel[0]->text().toStdString(), "Registros encontrados ( 13 )");
}

TEST_F(ImportacaoNCM, ArquivosQuebradosDeixamATabelaAntiga) {
    // Dropping the last 25 bytes cuts the final row inside a field.
    const std::string truncado = Nova.substr(0, Nova.size() - 25);
    std::string utf16;
    // Every byte is followed by a zero byte, the shape of UTF-16LE text.
    for (char c : Nova) utf16 += std::string{c, '\0'};
    // avisa says whether an error dialog is expected. A file holding only twelve-field lines
    // yields no rows, leaves the table alone and shows no dialog.
    const struct {
        const char* nome;
        std::string conteudo;
        bool avisa;
    } casos[] = {
        {"truncado", truncado, true},
        {"outro cabeçalho", "ncm;aliquota\n01012100;13,45\n", true},
        {"UTF-16", utf16, true},
        {"vazio", "", true},
        {"só linhas de 12 campos", Cabecalho + "01012100;;0;X;1;2;3;4;01/07/2025;31/12/2025;K;V\n", false},
    };
    TfImportaNCM f(*dm_, nullptr);
    f.FormShow();
    for (const auto& c : casos) {
        // Cleared for each case, so the checks see only that case's dialogs.
        dialogos_->ClearShown();
        ImportaArquivo(f, Arquivo("quebrado.csv", c.conteudo));
        EXPECT_EQ(Tabela(), antiga_) << c.nome;
        if (c.avisa) {
            ASSERT_FALSE(dialogos_->Shown().empty()) << c.nome;
            // rfind(prefix, 0) == 0 is a starts-with test.
            EXPECT_EQ(dialogos_->Shown().back().text.rfind("Erro ao Importar: ", 0), 0u) << c.nome;
        } else {
            EXPECT_TRUE(dialogos_->Shown().empty()) << c.nome;
        }
    }
    // No file chosen, or a file that does not exist: nothing happens.
    dialogos_->ClearShown();
    // An empty path, as when no file is chosen, and a path to a missing file must both return
    // without a dialog.
    ImportaArquivo(f, "");
    ImportaArquivo(f, pasta_ + "nao-existe.csv");
    EXPECT_TRUE(dialogos_->Shown().empty());
    EXPECT_EQ(Tabela(), antiga_);
}

TEST_F(ImportacaoNCM, LinhaRecusadaPeloBancoFicaDeForaEAsOutrasEntram) {
    // A character the database's code page lacks cannot be stored.
    const std::string arquivo = Cabecalho + Linha("01012100", "", "Cavalos") + Linha("01012900", "", "Emoji 😀") +
                                Linha("01019000", "", "Asininos");
    // Reader and writer are called directly, without the screen, so their counts can be checked.
    TTabelaIBPT t = LeTabelaIBPT(arquivo);
    // A row the database refuses is counted in recusadas and skipped; the other rows are still
    // written.
    const auto r = SubstituiTabelaNCM(dm_->Banco, t);
    EXPECT_EQ(r.gravadas, 2);
    EXPECT_EQ(r.recusadas, 1);
    EXPECT_EQ(Linhas("select codigo from ncm order by codigo"), (std::vector<std::string>{"01012100", "01019000"}));
}

TEST_F(ImportacaoNCM, FalhaNoMeioDesfazTudo) {
    // A failure after the delete and two inserts: nothing of the new table, the old one whole.
    TTabelaIBPT t = LeTabelaIBPT(Nova);
    // The callback gets each row's index. Throwing at 2 must propagate out rather than count as a
    // refused row, and the whole replacement is undone.
    EXPECT_THROW(SubstituiTabelaNCM(dm_->Banco, t,
                                    [](int i) {
                                        if (i == 2) throw Exception("falha no meio");
                                    }),
                 Exception);
    EXPECT_EQ(Tabela(), antiga_);
}

// Adds a local HTTPS server with routes for each download case. The test CA is copied into
// pasta_/Certificados/ca so the download accepts this server's certificate.
class DownloadNCM : public ImportacaoNCM {
protected:
    void SetUp() override {
        ImportacaoNCM::SetUp();
        const TPkiTeste& pki = TPkiTeste::Padrao();
        std::filesystem::create_directories(pasta_ + "Certificados/ca");
        std::filesystem::copy_file(pki.CaCert, pasta_ + "Certificados/ca/teste.pem");
        servidor_ = std::make_unique<TServidorHttpsTeste>(TOpcoesServidorHttps{pki.ServidorCert, pki.ServidorChave, ""});
        auto& http = servidor_->Http();
        http.Get("/tabela.csv", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Nova, "text/csv");
        });
        http.Get("/login.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Faça login</body></html>", "text/html");
        });
        http.Get("/cortado.csv", [](const httplib::Request&, httplib::Response& res) {
            // Sends only the first 100 bytes while announcing the full length, so the client sees
            // a response cut short.
            TServidorHttpsTeste::CortarResposta(res, Nova.substr(0, 100), Nova.size());
        });
        // The table labelled as packed, after a byte that is a whole
        // brotli stream (empty).
        http.Get(R"(/rotulada/(.+)\.csv)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Encoding", req.matches[1].str());
            res.set_content("\x06" + Nova, "text/csv");
        });
        // Started only after every route is registered.
        servidor_->Iniciar();
    }
    void TearDown() override {
        // The server is stopped before the base fixture tears down.
        servidor_.reset();
        ImportacaoNCM::TearDown();
    }
    // Stores the download URL in configuracao row 1. An empty url stores an empty string.
    void Endereco(const std::string& url) { Grava("update configuracao set urlibpt = '" + url + "' where codigo = 1"); }
    // Returns the bytes of the file the download writes, or an empty string if it does not exist.
    std::string Baixado() const {
        std::ifstream f(pasta_ + "tabelancm.csv", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::unique_ptr<TServidorHttpsTeste> servidor_;
};

TEST_F(DownloadNCM, OnlineBaixaGravaOArquivoEImporta) {
    Endereco(servidor_->Url("/tabela.csv"));
    TfImportaNCM f(*dm_, nullptr);
    f.FormShow();
    // Never replaced without a question: No keeps the table in use.
    const auto antes = Tabela();
    // No answers the confirmation question. The question already quotes the three downloaded
    // codes, yet the table must stay as it was.
    dialogos_->QueueAnswer(DialogResult::No);
    f.BtnAtualizaNCMClick();
    // Only the question appears: no error and no success message.
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text.rfind("Substituir a tabela NCM atual pela tabela baixada (3 códigos", 0), 0u)
        << dialogos_->Shown()[0].text;
    EXPECT_EQ(Tabela(), antes);
    // The second click downloads again, and Yes lets the replacement run.
    dialogos_->QueueAnswer(DialogResult::Yes);
    f.BtnAtualizaNCMClick();
    EXPECT_EQ(dialogos_->Shown().back().text, "Tabela Atualizada com Sucesso\n3 registros importados.");
    EXPECT_EQ(Tabela().size(), 3u);
    // The downloaded file is kept exactly as served.
    EXPECT_EQ(Baixado(), Nova);
}

TEST_F(DownloadNCM, OEnderecoEDigitadoNasConfiguracoes) {
    // Starts with no URL, so only the configuration form can supply it.
    Grava("update configuracao set urlibpt = null, empresa = 'BAR', endereco = 'RUA A', servico = 10, "
          "vcouvert = 0, danfe_copias = 1, promocao = 1, visitas = 0, descpromo = 0, pontovalor = 0, "
          "limitepontos = 0, aliquota_simples = 0");
    {
        // The block ensures the configuration form is gone before the import screen is built.
        TfcadConfiguracao config(*dm_, nullptr);
        config.FormShow();
        config.btnEditarClick();
        // Found by object name; the test fails if the field is renamed.
        auto* url = config.findChild<QLineEdit*>("edtURLIBPT");
        ASSERT_TRUE(url);
        url->setText(QString::fromStdString(servidor_->Url("/tabela.csv")));
        config.advglwbtnbgravarClick();
        config.FormClose();
    }
    TfImportaNCM f(*dm_, nullptr);
    f.FormShow();
    dialogos_->QueueAnswer(DialogResult::Yes);  // replace the table with the one downloaded
    f.BtnAtualizaNCMClick();
    EXPECT_EQ(dialogos_->Shown().back().text, "Tabela Atualizada com Sucesso\n3 registros importados.");
    EXPECT_EQ(Tabela().size(), 3u);
}

TEST_F(DownloadNCM, DownloadQueFalhaNaoMudaNada) {
    // A previous download file must survive every failing case.
    std::ofstream(pasta_ + "tabelancm.csv") << "arquivo anterior";
    const TPkiTeste& pki = TPkiTeste::Padrao();
    // This server's certificate comes from a CA not copied into Certificados/ca.
    TServidorHttpsTeste estranho({pki.ServidorOutraCaCert, pki.ServidorOutraCaChave, ""});
    estranho.Http().Get("/tabela.csv", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Nova, "text/csv");
    });
    estranho.Iniciar();
    const char* const ilegivel = "O servidor da tabela IBPT enviou o arquivo compactado de forma ilegível.";
    // motivo must appear in the dialog text. An empty motivo matches any text, so those cases
    // check only the prefix, the table and the file.
    const struct {
        const char* nome;
        std::string url;
        const char* motivo;
    } casos[] = {
        {"sem endereço", "", "não está configurado"},
        {"http sem TLS", "http://127.0.0.1:1/tabela.csv", "https://"},
        {"certificado de autoridade desconhecida", estranho.Url("/tabela.csv"), "certificado do servidor não confiável"},
        {"nada escutando", "https://127.0.0.1:" + std::to_string(PortaLivre()) + "/tabela.csv",
         "Não foi possível conectar ao servidor da tabela IBPT."},
        {"nome do servidor diferente", servidor_->Url("/tabela.csv", "localhost"), ""},
        {"página que não é a tabela", servidor_->Url("/login.html"), "cabeçalho"},
        {"não encontrado", servidor_->Url("/nada.csv"), "HTTP 404"},
        {"resposta cortada", servidor_->Url("/cortado.csv"), ""},
        {"rotulada br sem ser", servidor_->Url("/rotulada/br.csv"), ilegivel},
        {"rotulada gzip sem ser", servidor_->Url("/rotulada/gzip.csv"), ilegivel},
    };
    TfImportaNCM f(*dm_, nullptr);
    f.FormShow();
    for (const auto& c : casos) {
        // An empty URL gives the "não está configurado" reason.
        Endereco(c.url);
        dialogos_->ClearShown();
        f.BtnAtualizaNCMClick();
        // Exactly one dialog: no confirmation question comes before the error.
        ASSERT_EQ(dialogos_->Shown().size(), 1u) << c.nome;
        const std::string texto = dialogos_->Shown()[0].text;
        EXPECT_EQ(texto.rfind("Não foi possível fazer o download do novo arquivo: verifique a internet e tente "
                              "novamente mais tarde!\n",
                              0),
                  0u)
            << c.nome << ": " << texto;
        EXPECT_NE(texto.find(c.motivo), std::string::npos) << c.nome << ": " << texto;
        EXPECT_EQ(Tabela(), antiga_) << c.nome;
        EXPECT_EQ(Baixado(), "arquivo anterior") << c.nome;
    }
}

// Enter moves on, as in every form of the back office: it never starts the
// import (which would replace the table).
TEST_F(DownloadNCM, EnterNaoImporta) {
    Endereco(servidor_->Url("/tabela.csv"));
    TfImportaNCM f(*dm_, nullptr);
    // Shown as a real window so focus and key events reach its widgets.
    f.show();
    f.rgMetodo->button(1)->setFocus();
    const auto antes = Tabela();
    // Enter goes first to the focused method button, then to the import button itself.
    for (QWidget* alvo : {static_cast<QWidget*>(f.rgMetodo->button(1)), static_cast<QWidget*>(f.BtnAtualizaNCM)}) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(alvo, &enter);
    }
    // gtest streams the message only on failure, so back() is never called on an empty list.
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->Shown().back().text;
    EXPECT_EQ(Tabela(), antes);
    // Enter does not close the form either.
    EXPECT_TRUE(f.isVisible());
}

} // namespace

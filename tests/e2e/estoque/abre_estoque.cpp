// Opens the goods receipt, the payables or the approximate-tax import on a
// fresh database of its own with a few rows, for use on a real display:
//
//   abre_estoque TfcadEntrada|TfcadApagar|TfCadNCM [ARQUIVO_CSV]
//
// The import's "Arquivo" method takes ARQUIVO_CSV without a file dialog.
// When the form closes, the rows of its table are printed and the database
// removed.
#include <QApplication>

#include <iostream>
#include <memory>

#include "backoffice/estoque/cadEntrada.h"
#include "backoffice/estoque/uImportaNCM.h"
#include "backoffice/financeiro/cadApagar.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/udm.h"
#include "tests/support/TempDatabase.h"
#include "tests/e2e/BancoRunner.h"

namespace {

// Seeds the database in one transaction, committed only after every insert: two suppliers, three
// products, one goods receipt and four payables. The payables fall due 5 days ago, today, in 3
// days and 10 days ago. Only code 4 has a payment date, so before the form opens the payables
// count is 1, the receipts count is 1 and the ncm count is 0.
void Semeia(TDbConnection& c) {
    TDbTransaction t(c);
    TDbQuery q(c, &t);
    // One query object runs each statement in turn, in this order. The configuration row with code
    // 1 goes in first.
    for (const char* sql : {
             "insert into configuracao (codigo) values (1)",
             "insert into fornecedores (codigo, nome) values (1, 'ATACADO BOM PRECO')",
             "insert into fornecedores (codigo, nome) values (2, 'DISTRIBUIDORA NORTE')",
             "insert into produtos (codigo, nome, cupom, barras, custo, estoque) values (10, 'CERVEJA LATA 350ML', "
             "'CERVEJA', '7891000100103', 3.50, 24)",
             "insert into produtos (codigo, nome, cupom, barras, custo, estoque) values (20, 'REFRIGERANTE COLA 2L', "
             "'REFRI', '7894900011517', 7.90, 12)",
             "insert into produtos (codigo, nome, cupom, barras, custo, estoque) values (30, 'AGUA MINERAL 500ML', "
             "'AGUA', '7896000000030', 1.20, 48)",
             "insert into entrada (data, produto, quant, punit, nota, fornecedor) values (current_date, 10, 24, 3.5, "
             "'NF 1001', 1)",
             "insert into apagar (codigo, vencimento, nomefor, referencia, valor) values (1, current_date - 5, "
             "'ENERGIA DO AMAPA', 'CONTA DE LUZ', 412.37)",
             "insert into apagar (codigo, vencimento, nomefor, referencia, valor) values (2, current_date, "
             "'AGUAS DO NORTE', 'CONTA DE AGUA', 98.10)",
             "insert into apagar (codigo, vencimento, nomefor, referencia, valor) values (3, current_date + 3, "
             "'IMOBILIARIA CENTRAL', 'ALUGUEL', 2500.00)",
             "insert into apagar (codigo, vencimento, nomefor, referencia, valor, datapag, pago, caixa) values (4, "
             "current_date - 10, 'GAS BRASIL', 'BOTIJOES', 340.00, current_date - 9, 340.00, 'N')",
         }) {
        q.SetSQL(sql);
        q.ExecSQL();
    }
    t.Commit();
}

} // namespace

int main(int argc, char** argv) {
    UsaLocaleBrasileiro();
    QApplication app(argc, argv);
    const std::string classe = argc > 1 ? argv[1] : "";
    // A missing argument leaves `classe` empty and falls into this usage exit. A valid name means
    // exactly one of the branches below sets `form`, so `form->exec()` never sees a null pointer.
    if (classe != "TfcadEntrada" && classe != "TfcadApagar" && classe != "TfCadNCM") {
        std::cerr << "uso: abre_estoque TfcadEntrada|TfcadApagar|TfCadNCM [ARQUIVO_CSV]\n";
        return 2;
    }
    CarregarTraducoesQt(app);
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    PreparaBanco(banco, Semeia);
    TDM dm(banco.Folder() + "/");
    if (dm.ConexaoFalhou()) return 1;
    std::unique_ptr<QDialog> form;
    if (classe == "TfcadEntrada") form = std::make_unique<TfcadEntrada>(dm, nullptr);
    if (classe == "TfcadApagar") {
        // The payables form takes a TCaixaApagar built from two lambdas, one returning "S" and the
        // other 1.
        TCaixaApagar caixa{[] { return std::string("S"); }, [] { return 1; }};
        form = std::make_unique<TfcadApagar>(dm, caixa, nullptr);
    }
    if (classe == "TfCadNCM") {
        auto f = std::make_unique<TfImportaNCM>(dm, nullptr);
        // Without ARQUIVO_CSV, EscolheArquivo keeps whatever the form set it to. With it, the
        // lambda holds its own copy of the path and returns it on each call.
        if (argc > 2) f->EscolheArquivo = [arquivo = std::string(argv[2])] { return arquivo; };
        form = std::move(f);
    }
    form->exec();
    // The dialog is destroyed before the count, so anything it does while being torn down has
    // already reached the database.
    form.reset();
    TDbQuery q(dm.Banco);
    // The count compares against the seed: 1 receipt, 1 paid payable and 0 ncm rows.
    q.SetSQL(classe == "TfcadEntrada" ? "select count(*) from entrada"
                                      : classe == "TfcadApagar" ? "select count(*) from apagar where datapag is not null"
                                                                : "select count(*) from ncm");
    q.Open();
    std::cout << "linhas: " << q.Fields(0).AsInteger() << std::endl;
    return 0;
}

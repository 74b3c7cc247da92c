// Opens the NFC-e management screen or the NFC-e files screen on a fresh
// database of its own holding a day of NFC-e in every status, for the
// real-display scenario (nfce.sh):
//
//   abre_nfce TfPesqNFCe|Tfenvioemail ARQUIVO_POSICOES
//
// While the screen is open, ARQUIVO_POSICOES holds one line per visible
// named control with the screen point at its centre. When it closes, the
// print requests queued are printed ("impressoes: N").
#include <QApplication>
#include <QWidget>

#include <iostream>
#include <memory>

#include "backoffice/nfce/envioemail.h"
#include "backoffice/nfce/uPesqNFCe.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/udm.h"
#include "tests/support/TempDatabase.h"
#include "tests/e2e/BancoRunner.h"
#include "tests/e2e/PosicoesControles.h"

namespace {

// Seeds the company row and one NFC-e per entry of `linhas`, all in one transaction.
void Semeia(TDbConnection& c) {
    TDbTransaction t(c);
    TDbQuery q(c, &t);
    q.SetSQL("insert into configuracao (codigo, empresa, cnpj) values (1, 'BAR E RESTAURANTE BOA MESA LTDA', "
             "'11.222.333/0001-81')");
    q.ExecSQL();
    // One statement serves every row. `:c` fills codigo, pedido, numero and lote with the same
    // value, and `:total` fills total, apagar and pago.
    q.SetSQL("insert into nfce (codigo, pedido, numero, serie, lote, modelo, data, hora, tiponota, tipoemissao, "
             "ambiente, indpag, cpf, nome, chave, protocolo, status, xml, total, apagar, pago, troco, servico) "
             "values (:c, :c, :c, 1, :c, 65, current_date, :hora, 1, 0, 2, 0, :cpf, :nome, :chave, :prot, :status, "
             ":xml, :total, :total, :total, 0, 0)");
    // Rows 2, 4 and 6 have neither name nor CPF.
    const struct {
        const char *status, *nome, *cpf;
    } linhas[] = {{"A", "JOSÉ D'ÁVILA", "123.456.789-09"}, {"A", "", ""}, {"R", "MARIA", ""},
                  {"O", "", ""},  {"C", "ANA PAULA", ""},  {"N", "", ""},
                  {"A", "JOÃO", ""}};
    int i = 0;
    for (const auto& l : linhas) {
        ++i;
        const std::string n = std::to_string(i);
        q.ParamByName("c").SetInteger(i);
        // For i = 3 the hour is "1" + "3" + ":2" + "3" + ":00", giving 13:23:00. With seven rows,
        // i % 10 equals i, so every hour is valid.
        q.ParamByName("hora").SetString("1" + std::to_string(i % 10) + ":2" + n + ":00");
        q.ParamByName("cpf").SetString(l.cpf);
        q.ParamByName("nome").SetString(l.nome);
        // A 25-digit prefix plus n left-padded with zeros to 19 digits makes 44 digits. For i = 7
        // that is the prefix, 18 zeros and "7". This needs n to have at most 19 digits.
        q.ParamByName("chave").SetString("3526121122233300018165001" + std::string(19 - n.size(), '0') + n);
        // Rows with status "R" get an empty protocol.
        q.ParamByName("prot").SetString(std::string(l.status) == "R" ? "" : "13526000000000" + n);
        q.ParamByName("status").SetString(l.status);
        q.ParamByName("xml").SetString("/var/lib/pdv/nfe/2026-12/nota-" + n + "-nfe.xml");
        // The total grows by 37.5 a row, so row 4 totals 150.0.
        q.ParamByName("total").SetDouble(37.5 * i);
        q.ExecSQL();
    }
    t.Commit();
}


} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Anything other than exactly two arguments empties `classe` and leads to the usage exit.
    const std::string classe = argc == 3 ? argv[1] : "";
    if (classe != "TfPesqNFCe" && classe != "Tfenvioemail") {
        std::cerr << "uso: abre_nfce TfPesqNFCe|Tfenvioemail ARQUIVO_POSICOES\n";
        return 2;
    }
    CarregarTraducoesQt(app);
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    PreparaBanco(banco, Semeia);
    // The count is kept outside the block so it can be printed after the data module is destroyed.
    int impressoes = 0;
    {
        TDM dm(banco.Folder() + "/");
        if (dm.ConexaoFalhou()) return 1;
        std::unique_ptr<QDialog> form;
        if (classe == "TfPesqNFCe")
            form = std::make_unique<TfPesqNFCe>(dm, nullptr);
        else
            form = std::make_unique<Tfenvioemail>(dm, nullptr);
        const QString posicoes = QString::fromLocal8Bit(argv[2]);
        // The print requests are counted only after this returns.
        ExecutaMostrandoPosicoes(*form, posicoes);
        TDbQuery q(dm.Banco);
        q.SetSQL("select count(*) from nfce_impressao");
        q.Open();
        impressoes = q.Fields(0).AsInteger();
    }
    std::cout << "impressoes: " << impressoes << std::endl;
    return 0;
}

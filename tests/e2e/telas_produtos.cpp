// Opens one back-office window on a fresh database with the demo rows, for
// the real-display scenario tests/e2e/produtos.sh: the window named on the
// command line is shown modally (real Qt dialogs, real input) and the
// program ends when it closes. While it runs, ARQUIVO_POSICOES tells the
// script how far it has got (tests/e2e/PosicoesControles.h).
//
//   telas_produtos NOME_DA_CLASSE ARQUIVO_POSICOES
#include <QApplication>
#include <QDialog>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "backoffice/cadastros/cadProdutos.h"
#include "backoffice/cadastros/cad_fiscal.h"
#include "backoffice/pesquisas/uPesqCEST.h"
#include "backoffice/pesquisas/uPesqCFOP.h"
#include "backoffice/pesquisas/uPesqFiscal.h"
#include "backoffice/pesquisas/uPesqNCM.h"
#include "backoffice/pesquisas/uPesqProdutosCombo.h"
#include "backoffice/pesquisas/uPesquisaCidades.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "tests/e2e/PosicoesControles.h"
#include "tests/support/TempDatabase.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: telas_produtos NOME_DA_CLASSE ARQUIVO_POSICOES\n");
        return 2;
    }
    QApplication app(argc, argv);
    CarregarTraducoesQt(app);
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    banco.RunScriptFile(PDV_SOURCE_DIR "/resources/demo.sql");
    const std::string pasta = banco.Folder() + "/programa/";
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta + "rota.ini") << "[CONEXAO]\r\nSERVIDOR=\"  \"\r\nBANCO=" << banco.Path() << "\r\n";
    TDM dm(pasta);
    if (dm.ConexaoFalhou()) return 1;
    Tdmrel relatorios(dm);

    const std::map<std::string, std::function<std::unique_ptr<QDialog>()>> janelas = {
        {"TfcadProdutos", [&dm] { return std::make_unique<TfcadProdutos>(dm, nullptr); }},
        {"Tfcad_fiscal", [&dm] { return std::make_unique<Tfcad_fiscal>(dm, nullptr); }},
        {"TfPesqNCM", [] { return std::make_unique<TfPesqNCM>(); }},
        {"TfPesqCEST", [] { return std::make_unique<TfPesqCEST>("2202"); }},
        {"TfPesqCFOP", [] { return std::make_unique<TfPesqCFOP>(""); }},
        {"TfPesqFiscal", [] { return std::make_unique<TfPesqFiscal>(); }},
        {"TfPesqProdutosCombo", [] { return std::make_unique<TfPesqProdutosCombo>(); }},
        {"TfPesqCidades", [] { return std::make_unique<TfPesqCidades>(); }},
    };
    const auto janela = janelas.find(argv[1]);
    if (janela == janelas.end()) {
        std::fprintf(stderr, "janela desconhecida: %s\n", argv[1]);
        return 2;
    }
    std::unique_ptr<QDialog> d = janela->second();
    ExecutaMostrandoPosicoes(*d, QString::fromLocal8Bit(argv[2]));
    return 0;
}

#pragma once
// The register tests: a program folder with a real database, the shared data
// module and the main window, on the offscreen platform.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/PasswordHash.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/ShellOpen.h"
#include "pos/caixa/FechamentoCaixa.h"
#include "pos/principal/uPrincipal.h"
#include "pos/core/udm.h"
#include "tests/support/pos/PosFixtures.h"
#include "tests/support/pos/udmFixture.h"

class CaixaTeste : public BancoReal {
protected:
    void SetUp() override {
        BancoReal::SetUp();
        dm_ = std::make_unique<TDM>(pasta_);
        Limpa();
        Executa("insert into usuarios (codigo, login, senha, master) values (1, 'ADMIN', '" +
                PasswordHash::Hash("1234", 1000) + "', 'S')");
        Executa("insert into usuarios (codigo, login, senha, master) values (2, 'CAIXA', '" +
                PasswordHash::Hash("1111", 1000) + "', 'N')");
        anteriorShell_ = SetShellOpenHandler([this](const std::string& alvo) {
            abertos_.push_back(alvo);
            return true;
        });
        principal_ = std::make_unique<TfPrincipal>();
        principal_->statusServer->stop();
        // The pauses a real printer is given are waited for by the case
        // about them only: the report here goes to a file or a fake printer.
        principal_->EsperaFechamento = std::chrono::milliseconds(0);
        pausaImpressao_ = DefinePausaImpressaoFechamento(std::chrono::milliseconds(0));
    }
    void TearDown() override {
        DefinePausaImpressaoFechamento(pausaImpressao_);
        principal_.reset();
        SetShellOpenHandler(anteriorShell_);
        dm_.reset();
        BancoReal::TearDown();
    }

    // Every table these tests write, emptied (the database lives for the suite).
    void Limpa() {
        for (const char* tabela : {"pagcaixa", "itenspedido", "pedido", "perdas", "pedidotemp", "pedidoscanc",
                                   "sangria", "apagar", "caixa", "usuarios", "produtos", "garcon", "formapagto"})
            Executa(std::string("delete from ") + tabela);
        Executa("update configuracao set impcaixa = 'X'");
        Executa("update impressoras set colunas = 48, linhas = 2, guilhotina = 'S', vias = 1, porta = '', "
                "fabricante = 'EPSON'");
    }

    void Executa(const std::string& sql) {
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL(sql);
        q.ExecSQL();
        dm_->transacao.CommitRetaining();
    }

    // A number as another connection sees the committed data.
    static long long Numero(const std::string& sql) {
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInt64();
    }
    static std::string Texto(const std::string& sql) {
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? "" : q.Fields(0).AsString();
    }

    // Logs the user in as the login dialog does.
    void Entra(int codigo) {
        principal_->vusunome = Loga(*dm_, codigo);
        principal_->vlogado = "S";
        principal_->vusucod = codigo;
    }

    // An open register with its number, shown by the main window.
    void AbreCaixa(int numero) {
        Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, suprimento, total, sit) values (" +
                std::to_string(numero) + ", '2024-03-01', '08:00:00', 1, 100, 0, 'A')");
        principal_->Iniciar();
        dialogos_->ClearShown();
    }

    int Conta(DialogKind tipo, const std::string& texto) const {
        const auto& d = dialogos_->Shown();
        return static_cast<int>(std::count_if(d.begin(), d.end(), [&](const DialogRecord& r) {
            return r.kind == tipo && r.text == texto;
        }));
    }
    bool Mostrou(DialogKind tipo, const std::string& texto) const { return Conta(tipo, texto) > 0; }
    // The text of the first dialog of `tipo` that starts with `inicio`; empty when none.
    std::string MostrouComeco(DialogKind tipo, const std::string& inicio) const {
        for (const DialogRecord& r : dialogos_->Shown())
            if (r.kind == tipo && r.text.starts_with(inicio)) return r.text;
        return {};
    }

    std::vector<std::filesystem::path> ArquivosDeCaixa() const {
        std::vector<std::filesystem::path> r;
        if (std::filesystem::exists(pasta_ + "Caixas"))
            for (auto& e : std::filesystem::directory_iterator(pasta_ + "Caixas")) r.push_back(e.path());
        return r;
    }

    static QColor Cor(QPushButton* b) { return b->palette().color(QPalette::Button); }
    static inline const QColor Verde{135, 188, 54};
    static inline const QColor Vermelho{255, 0, 0};

    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TfPrincipal> principal_;
    std::chrono::milliseconds pausaImpressao_{0};  // the printing pause before the case
    std::vector<std::string> abertos_;
    ShellOpenHandler anteriorShell_;
};

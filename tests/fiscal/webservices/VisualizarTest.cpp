// With WebServices.Visualizar on, the summary of each exchange is shown to
// the user through the dialog interface (the settings form shows the service
// status this way); the log hook still receives every line first.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include "platform/ui/ScriptedDialogs.h"

namespace webservices {
namespace {

class Visualizar : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        auto d = std::make_unique<ScriptedDialogs>();
        dialogos = d.get();
        anterior = SetDialogs(std::move(d));
    }
    void TearDown() override {
        SetDialogs(std::move(anterior));
        WebServicesFixture::TearDown();
    }
    ScriptedDialogs* dialogos = nullptr;
    std::unique_ptr<IDialogs> anterior;
};

TEST_F(Visualizar, TheSummaryOfARunIsShownOnlyWhenAsked) {
    TNFeStatusServico& s = nfe->WebServices().StatusServico;
    std::vector<std::string> log;
    nfe->OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };

    ASSERT_TRUE(s.Executar());
    EXPECT_TRUE(dialogos->Shown().empty());
    ASSERT_EQ(log.size(), 2u);  // the start line and the summary, both logged

    nfe->Configuracoes().WebServices().Visualizar = true;
    ASSERT_TRUE(s.Executar());
    // Only the summary, not the start line, in a plain message box.
    ASSERT_EQ(dialogos->Shown().size(), 1u);
    EXPECT_EQ(dialogos->Shown()[0].kind, DialogKind::Message);
    EXPECT_EQ(dialogos->Shown()[0].text, log.back());
    EXPECT_NE(dialogos->Shown()[0].text.find("Status Código: 107"), std::string::npos);

    // A line the log hook handles is not shown.
    dialogos->ClearShown();
    nfe->OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
    ASSERT_TRUE(s.Executar());
    EXPECT_TRUE(dialogos->Shown().empty());
}

TEST_F(Visualizar, ARefusedRunStillShowsItsSummary) {
    nfe->Configuracoes().WebServices().Visualizar = true;
    autoridade->Programar(TAutoridadeFiscalTeste::StatusServico,
                          {TAutoridadeFiscalTeste::TModo::Rejeitar, 108, "Serviço Paralisado Momentaneamente"});
    EXPECT_FALSE(nfe->WebServices().StatusServico.Executar());
    ASSERT_EQ(dialogos->Shown().size(), 1u);
    EXPECT_NE(dialogos->Shown()[0].text.find("Status Descrição: Serviço Paralisado Momentaneamente"),
              std::string::npos);
}

}  // namespace
}  // namespace webservices

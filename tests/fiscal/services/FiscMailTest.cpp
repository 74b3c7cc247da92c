// The mail sender's failures against a real SMTP peer on 127.0.0.1: told in
// Portuguese by libcurl's code, libcurl's own words kept in the log of failures.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscMail.h"
#include "platform/os/RegistroFalhas.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/ServidorSmtpTeste.h"

namespace {

TEST(FiscMail, FailuresAreToldInPortugueseAndLibcurlsWordsAreLogged) {
    // The log is shared by every test program of the folder, some running at
    // the same time: a password of this process's own is what must not be there.
    const std::string senha = "errada-" + std::to_string(::getpid());
    TServidorSmtpTeste smtp;
    smtp.ExigirLogin("loja", "certa");
    struct Caso {
        const char* nome;
        int porta;
        const char* texto;
        const char* causa;
    };
    for (const Caso& c : {
             Caso{"senha errada", smtp.Porta(), "Erro ao enviar e-mail: o servidor recusou o usuário ou a senha",
                  "Login denied"},
             Caso{"porta fechada", PortaLivre(), "Erro ao enviar e-mail: não foi possível conectar ao servidor",
                  "Failed to connect to 127.0.0.1"},
         }) {
        SCOPED_TRACE(c.nome);
        TFiscMail mail;
        mail.Host = "127.0.0.1";
        mail.Port = c.porta;
        mail.Username = "loja";
        mail.Password = senha;
        mail.From = "loja@exemplo.com.br";
        mail.AddAddress("cliente@exemplo.com.br");
        mail.Subject = "NFC-e";
        mail.Body = "<p>Segue a nota</p>";
        const size_t antes = TamanhoArquivo(ArquivoFalhas());
        std::string erro;
        try {
            mail.Send();
        } catch (const EFiscDFeException& e) {
            erro = e.what();
        }
        EXPECT_EQ(erro, c.texto);
        const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
        EXPECT_NE(log.find(std::string(" E-mail: Erro ao enviar e-mail: ") + c.causa), std::string::npos) << log;
        EXPECT_EQ(log.find(senha), std::string::npos) << log;
    }
    EXPECT_TRUE(smtp.Mensagens().empty());
}

}  // namespace

/*
 * Turns fiscal and e-mail failures into advice for the owner: FalhaSefaz reads the numbers after
 * its markers, picks a message and logs the raw text, ExecutaFiscal applies it to fiscal
 * exceptions inside the handler guard, and the mail functions use the component's reason and
 * settings.
 */
#include "pos/core/uFalhas.h"

#include <charconv>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscMail.h"
#include "platform/os/RegistroFalhas.h"
#include "pos/core/uGuarda.h"

namespace {

// The number after `rotulo` in the text; -1 when there is none.
int NumeroApos(const std::string& texto, const std::string& rotulo) {
    // from_chars reads the digits right after the label, so "Erro Interno: 12002 ..." gives 12002;
    // with no digits there, n stays -1.
    const size_t p = texto.find(rotulo);
    if (p == std::string::npos) return -1;
    const char* inicio = texto.data() + p + rotulo.size();
    int n = -1;
    std::from_chars(inicio, texto.data() + texto.size(), n);
    return n;
}

std::string FalhaTransporte(int interno, int http) {
    // Listed internal codes come first, grouped by the message each gets; an unlisted code falls
    // back to the HTTP status, then to a general message.
    switch (interno) {
    case 12007:
        return "Sem conexão com a internet: o endereço do servidor da SEFAZ não foi encontrado. Verifique a internet "
               "deste computador e tente de novo.";
    case 12029:
    case 12030:
    case 12031:
    case 12017:
        return "Não foi possível falar com o servidor da SEFAZ. Verifique a internet deste computador; se ela "
               "estiver funcionando, o serviço da SEFAZ pode estar fora do ar: tente de novo mais tarde.";
    case 12002:
        return "O servidor da SEFAZ não respondeu a tempo. Tente de novo em alguns minutos.";
    case 12045:
    case 12057:
    case 12157:
    case 12175:
    case 12185:
    case 12186:
        return "A conexão segura com a SEFAZ falhou. Confira o certificado digital nas configurações (validade e "
               "senha) e a data e a hora deste computador.";
    default: break;
    }
    if (http > 0)
        return "O servidor da SEFAZ respondeu com erro (HTTP " + std::to_string(http) +
               "). O serviço pode estar instável: tente de novo mais tarde.";
    return "Não foi possível falar com o servidor da SEFAZ. Verifique a internet deste computador e tente de novo.";
}

} // namespace

std::string FalhaSefaz(const std::string& mensagem) {
    // Unmarked text passes unchanged and is not logged. For example, "Erro Interno: 0 ... Erro
    // HTTP: 500" matches no code and gives the HTTP 500 message.
    if (mensagem.find("Erro Interno: ") == std::string::npos) return mensagem;
    RegistraFalha("SEFAZ", mensagem);
    return FalhaTransporte(NumeroApos(mensagem, "Erro Interno: "), NumeroApos(mensagem, "Erro HTTP: "));
}

void ExecutaFiscal(const std::function<void()>& acao) {
    ExecutaComGuarda([&acao] {
        try {
            acao();
        } catch (const EFiscDFeException& e) {
            const std::string texto = FalhaSefaz(e.Message());
            // Unchanged text means it was not a transport failure, so the original exception is
            // rethrown as it was.
            if (texto == e.Message()) throw;
            throw EFiscDFeException(texto);
        }
    });
}

std::string FalhaEmail(const TFiscMail& mail, const std::string& causa) {
    const std::string motivo = mail.MotivoFalha();
    // When the component gives no reason, the exception's own text is shown and nothing is logged.
    if (motivo.empty()) return causa;
    RegistraFalha("E-mail", causa);
    return motivo;
}

std::string FaltaContaEmail(const TFiscMail& mail) {
    std::string falta = mail.Host.empty() ? "o servidor SMTP" : "";
    // When both are missing they are joined: "o servidor SMTP e o e-mail de envio"; when neither
    // is missing, the empty string is returned.
    if (mail.From.empty()) falta += falta.empty() ? "o e-mail de envio" : " e o e-mail de envio";
    if (falta.empty()) return falta;
    return "Informe " + falta +
           " nas configurações (página \"Funções Fiscais\", grupo \"Configuração para envio de NFCe por Email\") "
           "antes de enviar.";
}

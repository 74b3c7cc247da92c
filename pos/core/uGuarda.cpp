#include "pos/core/uGuarda.h"

// Every exception is caught, not only the platform's: the platform's
// Exception is shown as it is; Firebird's errors and the standard exceptions
// (a conversion out of range, a file-system failure, memory) are shown in
// Portuguese, their own English text written to the program's log of
// failures for the support.

#include <ibase.h>

#include <QApplication>

#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "platform/Exception.h"
#include "platform/db/DbEspera.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/EDatabaseError.h"
#include "platform/os/RegistroFalhas.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EsperaBanco.h"
#include "pos/core/uChavesUnicas.h"
#include "pos/core/uGravacaoAlheia.h"
#include "pos/core/udm.h"

namespace {

void Desfaz() {
    if (!DM) return;
    try {
        DM->transacao.RollbackRetaining();
    } catch (const std::exception&) {
        // the handler's own error is the one the user needs to see
    }
}

} // namespace

std::string AvisoDePerda(const EDbConnectionLost& e) {
    // A commit settled by the server, or left in doubt after asking it, says
    // so itself.
    if (!e.Reason.empty() || !DM || dynamic_cast<const EDbNotStored*>(&e) || dynamic_cast<const EDbCommitInDoubt*>(&e))
        return e.Message();
    try {
        DM->Banco.Connect();
    } catch (const EDbConnectionLost& motivo) {
        return motivo.Message();
    } catch (const Exception&) {
        // told as the break itself
    }
    return e.Message();
}

namespace {

// The kind of failure in words a cashier understands; the most specific
// class first.
std::string Causa(const std::exception& e) {
    if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
        return f->path1().empty() ? "falha ao acessar um arquivo ou pasta."
                                  : "falha ao acessar o arquivo ou pasta \"" + f->path1().string() + "\".";
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "memória insuficiente.";
    if (dynamic_cast<const std::out_of_range*>(&e)) return "valor fora do intervalo permitido.";
    if (dynamic_cast<const std::invalid_argument*>(&e)) return "valor inválido.";
    if (dynamic_cast<const std::length_error*>(&e)) return "texto ou lista grande demais.";
    if (dynamic_cast<const std::system_error*>(&e)) return "falha do sistema operacional.";
    return "falha interna do programa.";
}

// What the user is told of an exception that is not the platform's own; a
// null pointer stands for one that is no std::exception at all.
std::string MensagemInesperada(const std::exception* e) {
    return "Erro inesperado: " + (e ? Causa(*e) : std::string("falha desconhecida.")) +
           " A operação foi desfeita; se o erro continuar, avise o suporte.";
}

// Firebird's own text is English and technical: the user reads in
// Portuguese what happened, and the text goes to the log. The cause is the
// deepest code of the chain that says something to a person: "Dynamic SQL
// Error" or "arithmetic exception, numeric overflow, or string truncation"
// are followed by what really went wrong (a character the character set
// lacks).
std::string CausaDoCodigo(long codigo) {
    switch (codigo) {
    case isc_foreign_key: return "o registro está ligado a outro cadastro.";
    case isc_arith_except:
    case isc_string_truncation:
    case isc_numeric_out_of_range: return "um texto longo demais ou um número fora do intervalo do campo.";
    case isc_transliteration_failed: return "o texto tem um caractere que o banco de dados não aceita.";
    case isc_not_valid: return "um campo obrigatório está vazio ou tem um valor não aceito.";
    case isc_convert_error: return "um valor num formato que o campo não aceita.";
    default: return {};
    }
}

// A value repeated in a key: the key's name (the first argument of the
// violation) says which field or record repeats. Empty for another failure.
std::string Repetido(const EDatabaseError& e) {
    for (long codigo : {isc_unique_key_violation, isc_no_dup})
        if (e.HasCode(codigo)) return ChaveRepetida(e.ArgumentOf(codigo));
    return {};
}

// A refusal of a save says "gravar" and nothing more: what the user typed
// stays where it was (on the form, in its editing), only the transaction's
// work was undone.
std::string MensagemDoBanco(const EDatabaseError& e) {
    // Met locked by another terminal's save, or a value repeated only in
    // such a save (not stored: it may yet be undone): whose, and what to do.
    const bool caixa = CaixaPresoPorLancamento(e);
    const std::string repetido = Repetido(e);
    const std::optional<std::string> chave =
        DM && !repetido.empty() ? GravacaoQueSeguraAChave(DM->Banco, e) : std::nullopt;
    if (e.IsLockConflict() || caixa || chave) {
        const std::string quem = chave   ? *chave
                                 : !DM   ? GravacaoDe({})
                                 : caixa ? GravacaoQueSeguraOCaixa(DM->Banco)
                                         : GravacaoQueSegura(DM->Banco, e);
        return "Não foi possível gravar: " + PresoPor(caixa ? "o caixa" : "o registro", quem) + ". " +
               EsperaPelaGravacao() + " Nada foi gravado.";
    }
    if (!repetido.empty()) return "Não foi possível gravar: " + repetido;
    std::string causa;
    for (auto codigo = e.Codes.rbegin(); causa.empty() && codigo != e.Codes.rend(); ++codigo)
        causa = CausaDoCodigo(*codigo);
    if (causa.empty()) causa = CausaDoCodigo(e.GdsCode);
    if (causa.empty()) causa = "falha no banco de dados (código " + std::to_string(e.GdsCode) + ").";
    // Refusals only a write meets.
    if (e.HasCode(isc_foreign_key) || e.HasCode(isc_not_valid)) return "Não foi possível gravar: " + causa;
    return "Não foi possível gravar ou ler os dados: " + causa + " Nada foi gravado.";
}

// While the loss is being told (the held input dropped, the reason learnt,
// the message on screen).
int contandoPerda = 0;

// One more in `contador` while it lives.
class TDurante {
public:
    explicit TDurante(int& contador) : contador_(contador) { ++contador_; }
    ~TDurante() { --contador_; }
    TDurante(const TDurante&) = delete;
    TDurante& operator=(const TDurante&) = delete;

private:
    int& contador_;
};

// A break is told once, unless what the user typed during the wait that
// found it is dropped: then the message says why nothing happened.
void AvisaPerda(const EDbConnectionLost& e, bool insistir) {
    const TDurante contando(contandoPerda);
    Desfaz();
    const bool descartou = TEsperaBanco::DescartaEntradaRetida() > 0;
    const bool primeiro = !DM || DM->PrimeiroAvisoDePerda();
    if (!insistir && !primeiro && !descartou) return;
    const std::string texto = AvisoDePerda(e);
    TEsperaBanco::DescartaEntradaRetida();  // typed while the reason was learnt
    Dialogs().ShowTyped(MessageType::Error, texto);
}

void Registra(const std::exception* e) {
    RegistraFalha("tratador", e ? std::string(typeid(*e).name()) + ": " + e->what() : std::string("exceção desconhecida"));
}

// The units whose commit stayed in doubt (kept by the database layer, also
// from before a restart) are told once the server answers, at the first
// action, which then does nothing else: what it would act on may be what
// they changed. Whether any was told.
// Actions run inside another (its steps, each under its own guard) are
// part of it: only the outermost tells.
int executando = 0;

bool ContaDuvidas() {
    if (!DM || executando > 1) return false;
    const TDbConnectionParams& p = DM->Banco.Params;
    if (!p.UnitsInDoubt || !p.UnitsInDoubt->Waiting()) return false;
    const std::vector<std::string> textos = p.UnitsInDoubt->Settle(DM->Banco);
    if (textos.empty()) return false;
    std::string texto;
    for (const std::string& t : textos) texto += (texto.empty() ? "" : "\r\r") + t;
    Dialogs().ShowMessage(texto);
    if (DM->DuvidasContadas) DM->DuvidasContadas();
    return true;
}

void Executa(const std::function<void()>& acao, bool insistir) {
    const TDurante dentro(executando);
    try {
        if (ContaDuvidas()) return;
        acao();
    } catch (const EDbConnectionLost& e) {
        AvisaPerda(e, insistir);
    } catch (const std::exception& e) {
        Desfaz();
        const auto* banco = dynamic_cast<const EDatabaseError*>(&e);
        if (banco ? banco->GdsCode != 0 : !dynamic_cast<const Exception*>(&e)) Registra(&e);
        Dialogs().ShowTyped(MessageType::Error, TextoDaFalha(e));
    } catch (...) {
        Desfaz();
        Registra(nullptr);
        Dialogs().ShowTyped(MessageType::Error, MensagemInesperada(nullptr));
    }
}

} // namespace

std::string TextoDaFalha(const std::exception& e) {
    if (const auto* perda = dynamic_cast<const EDbConnectionLost*>(&e)) return perda->Message();
    if (const auto* banco = dynamic_cast<const EDatabaseError*>(&e)) {
        if (banco->GdsCode == 0) return banco->Message();
        // A connection refused has its reason in Portuguese already.
        return banco->Reason.empty() ? MensagemDoBanco(*banco) : banco->Reason;
    }
    if (const auto* nosso = dynamic_cast<const Exception*>(&e)) return nosso->Message();
    return MensagemInesperada(&e);
}

void ExecutaComGuarda(const std::function<void()>& acao) { Executa(acao, true); }

void ExecutaSemInsistir(const std::function<void()>& acao) {
    if (!AtualizacaoLiberada()) return;
    // Units in doubt are told with no other dialog on screen.
    const TDbConnectionParams* p = DM ? &DM->Banco.Params : nullptr;
    if (p && p->UnitsInDoubt && p->UnitsInDoubt->Waiting() && QApplication::activeModalWidget()) return;
    Executa(acao, false);
}

void ContaDuvidasSemAcao() {
    ExecutaSemInsistir([] {});
}

bool AtualizacaoLiberada() {
    if (contandoPerda > 0 || TDbEspera::EmEspera()) return false;
    return !(DM && DM->Banco.Lost() && QApplication::activeModalWidget());
}

#pragma once
// What the owner reads when the network fails: a failed exchange with the tax
// authority or a failed e-mail is told in Portuguese, saying what to do (no
// internet, the authority not reached, the mail account refused); the
// technical cause (the transport's codes, the library's own text) goes to the
// program's log of failures, never to the screen.
#include <functional>
#include <string>

class TFiscMail;

// The text for a failure of the fiscal component: a transport failure
// ("Erro Interno: N ... Erro HTTP: M ...") becomes what to do; any other
// failure (a refusal, invalid data) keeps its own text.
std::string FalhaSefaz(const std::string& mensagem);

// Runs a fiscal operation inside the handler guard, its transport failures
// shown as FalhaSefaz says and their cause logged.
void ExecutaFiscal(const std::function<void()>& acao);

// The text for a failed Send of `mail` whose exception said `causa`; the
// cause is logged.
std::string FalhaEmail(const TFiscMail& mail, const std::string& causa);

// What the NFC-e e-mail account (TDM::ConfiguraEmail) lacks for a send, and
// where it is set; empty when it has its SMTP server and sender address.
std::string FaltaContaEmail(const TFiscMail& mail);

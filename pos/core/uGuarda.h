#pragma once
// The guard every form handler runs in: an Exception that escapes the
// handler rolls the shared transaction back (rollback-retaining) and is
// shown as an error dialog, so no failure ever ends the program.
#include <exception>
#include <functional>
#include <string>

class EDbConnectionLost;

void ExecutaComGuarda(const std::function<void()>& acao);

// Whether work on a timer may use the database now: not while the screen
// waits for it, nor while the loss of the connection is being told, nor
// under any dialog while the connection is lost (each try waits as long as
// the connection time, and the dialog's answer would wait behind it).
// ExecutaSemInsistir does not start its work otherwise.
bool AtualizacaoLiberada();

// The same for work that runs by itself on a timer: a broken database
// connection is told once, and while it stays broken the work fails without
// a dialog (it is tried again at the next tick, which connects again).
void ExecutaSemInsistir(const std::function<void()>& acao);

// For an input that asks for no action (a click on the button of the view
// already on screen): what the guard tells before any action, the units in
// doubt once the server answers, and nothing else. A connection still
// broken is told as by work on a timer, once.
void ContaDuvidasSemAcao();

// What the guard tells the user of a failure `e` (in Portuguese: a
// database's refusal by its cause, an unexpected failure as such).
std::string TextoDaFalha(const std::exception& e);

// The message of a broken connection: with the reason it lasts, learnt by
// connecting again at once when the failure did not tell it (a statement
// that broke).
std::string AvisoDePerda(const EDbConnectionLost& e);

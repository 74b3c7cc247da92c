#pragma once
// Forms and views that other layers provide, reached by their class name.
// The back office (and the later sales-floor units) register a creator for
// each of their forms and views when the program starts; the management menu
// and the main window only know the names. A name without a creator raises
// ENaoImplementado with the caption the user knows the form by, which the
// handler guard shows as an error.
//
// Registration is explicit (called from the program's start-up), since a
// self-registering object in a static library is dropped by the linker when
// nothing else in its file is used. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;

// A modal form: created with its owner (may be null), shown with exec() and
// destroyed when it returns.
using TCriaFormulario = std::function<std::unique_ptr<QDialog>(QWidget* dono)>;
// A view of the main window's central panel: created once with that panel as
// its parent, then only shown and closed.
using TCriaVisao = std::function<std::unique_ptr<QWidget>(QWidget* pai)>;

// An empty creator removes the registration.
void RegistraFormulario(const std::string& classe, TCriaFormulario cria);
void RegistraVisao(const std::string& classe, TCriaVisao cria);

// The class names registered, in name order.
std::vector<std::string> FormulariosRegistrados();
std::vector<std::string> VisoesRegistradas();

// Creates the form, shows it modally and destroys it. `nome` is what the
// user calls it (the caption of the button that opens it).
void AbreFormulario(const std::string& classe, const std::string& nome, QWidget* dono);
// A new instance of the view.
std::unique_ptr<QWidget> CriaVisao(const std::string& classe, const std::string& nome, QWidget* pai);

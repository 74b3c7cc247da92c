/*
 * Keeps one name-keyed table of creators for each creator type, so forms and views are registered
 * apart, and builds an instance by looking up its class name. Registering fills or clears an
 * entry. Looking up a name with no entry raises ENaoImplementado with the caption the user knows.
 */
#include "pos/core/uFormularios.h"

#include <QDialog>
#include <QWidget>

#include <map>

#include "platform/Exception.h"

namespace {

template <class Criador>
std::map<std::string, Criador>& Registro() {
    // A function-local static is built on first use, so registering from start-up code does not
    // depend on the order of static initialisation.
    static std::map<std::string, Criador> registro;
    return registro;
}

template <class Criador>
void Registra(const std::string& classe, Criador cria) {
    // An empty std::function erases the entry. Registering a name twice keeps only the later
    // creator.
    if (cria)
        Registro<Criador>()[classe] = std::move(cria);
    else
        Registro<Criador>().erase(classe);
}

template <class Criador>
const Criador& Criador_(const std::string& classe, const std::string& nome) {
    auto it = Registro<Criador>().find(classe);
    if (it == Registro<Criador>().end()) throw ENaoImplementado(nome);
    return it->second;
}

template <class Criador>
std::vector<std::string> Nomes() {
    std::vector<std::string> nomes;
    // std::map iterates in key order, so the names come back sorted.
    for (const auto& [classe, cria] : Registro<Criador>()) nomes.push_back(classe);
    return nomes;
}

} // namespace

std::vector<std::string> FormulariosRegistrados() { return Nomes<TCriaFormulario>(); }

std::vector<std::string> VisoesRegistradas() { return Nomes<TCriaVisao>(); }

void RegistraFormulario(const std::string& classe, TCriaFormulario cria) { Registra(classe, std::move(cria)); }

void RegistraVisao(const std::string& classe, TCriaVisao cria) { Registra(classe, std::move(cria)); }

void AbreFormulario(const std::string& classe, const std::string& nome, QWidget* dono) {
    // The dialog is destroyed when the unique_ptr leaves scope after exec returns, and also when
    // exec throws.
    std::unique_ptr<QDialog> formulario = Criador_<TCriaFormulario>(classe, nome)(dono);
    formulario->exec();
}

std::unique_ptr<QWidget> CriaVisao(const std::string& classe, const std::string& nome, QWidget* pai) {
    return Criador_<TCriaVisao>(classe, nome)(pai);
}

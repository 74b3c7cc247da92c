/*
 * Reads the trimmed text through FormatBR with the field's places, turns a reader error into an
 * EConvertError naming the field, then checks the range; Valor and Moeda share that path,
 * ValorLido turns any refusal into nothing, and SetValor writes back with the same places.
 */
#include "platform/ui/CampoNumero.h"

#include "platform/Exception.h"
#include "platform/FormatBR.h"

TCampoNumero::TCampoNumero(std::string rotulo, int casas, double minimo, double maximo, QWidget* pai)
    : QLineEdit(pai), rotulo_(std::move(rotulo)), casas_(casas), minimo_(minimo), maximo_(maximo) {
    setAlignment(Qt::AlignRight);
    setAccessibleName(QString::fromStdString(rotulo_));
}

std::string TCampoNumero::Texto() const { return text().trimmed().toStdString(); }

void TCampoNumero::Recusa(const std::string& erro) const { throw EConvertError(rotulo_ + ": " + erro + "."); }

void TCampoNumero::ConfereFaixa(double valor) const {
    if (valor < minimo_ || valor > maximo_)
        Recusa("informe um valor de " + FormatBR::Numero(minimo_, casas_) + " a " + FormatBR::Numero(maximo_, casas_));
}

double TCampoNumero::Valor() const {
    const std::string t = Texto();
    double valor = 0;
    try {
        // An empty text stays 0 and is still range-checked, so a field with minimum 0,01 refuses
        // it.
        if (!t.empty()) valor = FormatBR::ParaNumero(t, casas_);
    } catch (const EConvertError& e) {
        // Recusa never returns, so no unread value reaches the range check.
        Recusa(e.what());
    }
    ConfereFaixa(valor);
    return valor;
}

Currency TCampoNumero::Moeda() const {
    const std::string t = Texto();
    Currency valor;
    try {
        if (!t.empty()) valor = FormatBR::ParaMoeda(t, casas_);
    } catch (const EConvertError& e) {
        Recusa(e.what());
    }
    ConfereFaixa(valor.ToDouble());
    return valor;
}

std::optional<double> TCampoNumero::ValorLido() const {
    try {
        return Valor();
    } catch (const EConvertError&) {
        // Any refusal gives nothing here, a value out of range as much as a half-typed text.
        return std::nullopt;
    }
}

void TCampoNumero::SetValor(double valor) { setText(QString::fromStdString(FormatBR::Numero(valor, casas_))); }

void TCampoNumero::SetValor(Currency valor) { setText(QString::fromStdString(FormatBR::Numero(valor, casas_))); }

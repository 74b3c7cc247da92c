#pragma once
// A number field of the screens: typed and shown in pt-BR ("1.234,50") and
// read by the one pt-BR reader (FormatBR) whatever the machine's locale, with
// the places its value keeps. A text that is no number, or that has more
// places than the field keeps, or that is out of the field's range, is
// refused with a message naming the field.
#include <QLineEdit>

#include <optional>
#include <string>

#include "platform/Currency.h"

class TCampoNumero : public QLineEdit {
    Q_OBJECT
public:
    // `rotulo` names the field in messages ("Custo Unitário"); its values
    // go from `minimo` to `maximo`, both included (a field "above zero" has
    // the least value of its places as its minimum: 0,01 for money).
    TCampoNumero(std::string rotulo, int casas, double minimo, double maximo, QWidget* pai = nullptr);

    // The number typed (an empty field is 0); EConvertError with a message
    // naming the field for any other text or a value out of range.
    double Valor() const;
    // The same as money.
    Currency Moeda() const;
    // The number typed, or nothing while the text is none (half typed).
    std::optional<double> ValorLido() const;
    // Shows `valor` with the field's places ("1.234,50").
    void SetValor(double valor);
    void SetValor(Currency valor);

    const std::string& Rotulo() const { return rotulo_; }

private:
    std::string Texto() const;
    // EConvertError naming the field, for the reader's `erro` or a value out of range.
    [[noreturn]] void Recusa(const std::string& erro) const;
    void ConfereFaixa(double valor) const;

    std::string rotulo_;
    int casas_;
    double minimo_, maximo_;
};

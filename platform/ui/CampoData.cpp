#include "platform/ui/CampoData.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include "platform/Exception.h"
#include "platform/FormatBR.h"

namespace {

constexpr const char* kFormato = "Data inválida: digite no formato dd/mm/aaaa (o ano com 2 ou 4 dígitos). "
                                 "O campo ficou com a última data válida.";

// A date field that also reads a date typed with a two-digit year
// ("16/12/26") by the rule of the dates typed as text. Qt's own field takes
// four digits only and, when the typing ends with fewer (Enter, or the focus
// leaving), silently goes back to the date it had: the text is read by that
// rule first, and a text that is no date by it either is refused with the
// format, beside the field (no dialog in the way of the typing).
class TCampoData : public QDateEdit {
public:
    explicit TCampoData(QWidget* pai) : QDateEdit(pai) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) LeDigitado();
        QDateEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        LeDigitado();
        QDateEdit::focusOutEvent(e);
    }

private:
    void LeDigitado() {
        QString texto = lineEdit()->displayText();
        int pos = 0;
        if (validate(texto, pos) == QValidator::Acceptable) return;
        try {
            setDate(ParaQDate(FormatBR::ParaData(texto.toStdString())));
        } catch (const EConvertError&) {
            QToolTip::showText(mapToGlobal(rect().bottomLeft()), QString::fromUtf8(kFormato), this);
        }
    }
};

} // namespace

QDateEdit* CampoData(const char* nome, QWidget* pai) {
    auto* d = new TCampoData(pai);
    if (nome) d->setObjectName(nome);
    d->setDisplayFormat("dd/MM/yyyy");
    d->setCalendarPopup(true);
    return d;
}

TDateTime ParaData(const QDate& data) { return EncodeDate(data.year(), data.month(), data.day()); }

QDate ParaQDate(TDateTime data) {
    const TDateParts p = DecodeDateTime(data);
    return QDate(p.year, p.month, p.day);
}

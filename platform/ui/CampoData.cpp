#include "platform/ui/CampoData.h"

#include <QDateEdit>

QDateEdit* CampoData(const char* nome, QWidget* pai) {
    auto* d = new QDateEdit(pai);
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

#pragma once
// The date fields of the screens: shown as dd/MM/yyyy with a calendar to pick
// from, and their dates as the database layer takes them, and back.
#include <QDate>

#include "platform/DateTime.h"

class QDateEdit;
class QWidget;

// A new date field, named `nome` when given.
QDateEdit* CampoData(const char* nome = nullptr, QWidget* pai = nullptr);

TDateTime ParaData(const QDate& data);
QDate ParaQDate(TDateTime data);

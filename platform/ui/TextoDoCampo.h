#pragma once
// What a line edit holds, as the program's texts are kept (UTF-8).
#include <QLineEdit>

#include <string>

inline std::string TextoDoCampo(const QLineEdit* campo) { return campo->text().toStdString(); }

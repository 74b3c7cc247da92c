#pragma once
// Qt in Portuguese whatever the machine's LANG: its own dialogs (save file,
// print, print preview, the standard buttons) through Qt's pt_BR translations
// (Debian qt6-translations-l10n), and pt-BR as Qt's default locale (the
// calendar of the date fields, the names of days and months, the dates of
// the file dialog).
class QCoreApplication;

// True when the translations were found and installed; without them Qt's
// dialogs stay in English and the program runs on.
bool CarregarTraducoesQt(QCoreApplication& app);

// Makes pt-BR the locale of the program whatever LANG or LC_ALL say: Qt's
// default locale and the machine's locale as Qt reads it (the dates of the
// file dialog); called at start, before the QApplication.
void UsaLocaleBrasileiro();

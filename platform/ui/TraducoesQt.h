#pragma once
// Qt's own dialogs (save file, print, print preview, the standard buttons)
// in Portuguese: Qt's pt_BR translations (Debian qt6-translations-l10n),
// installed in the application at start.
class QCoreApplication;

// True when the translations were found and installed; without them Qt's
// dialogs stay in English and the program runs on.
bool CarregarTraducoesQt(QCoreApplication& app);

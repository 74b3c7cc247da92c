#include "platform/ui/TraducoesQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Texts of Qt's file dialog that Qt's own pt_BR translation leaves in
// English: the kind of an entry in the list of files.
class TTraducoesQueFaltam : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* contexto, const char* texto, const char*, int) const override {
        static const struct {
            const char* contexto;
            const char* texto;
            const char* traducao;
        } tabela[] = {
            {"QAbstractFileIconProvider", "Folder", "Pasta"},
            {"QAbstractFileIconProvider", "Drive", "Unidade"},
            {"QAbstractFileIconProvider", "File", "Arquivo"},
            {"QAbstractFileIconProvider", "Shortcut", "Atalho"},
            {"QAbstractFileIconProvider", "%1 File", "Arquivo %1"},
        };
        for (const auto& t : tabela)
            if (std::strcmp(t.contexto, contexto) == 0 && std::strcmp(t.texto, texto) == 0)
                return QString::fromUtf8(t.traducao);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool CarregarTraducoesQt(QCoreApplication& app) {
    // The last one installed is asked first.
    QCoreApplication::installTranslator(new TTraducoesQueFaltam(&app));
    auto traducao = std::make_unique<QTranslator>();
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    traducao->setParent(&app);  // the application owns it from here on
    return QCoreApplication::installTranslator(traducao.release());
}

void UsaLocaleBrasileiro() {
    // What Qt takes from the machine (the file dialog's dates) follows
    // LC_ALL; the program formats its own numbers and dates with the fixed
    // pt-BR formats and reads protocol text without the C library's locale.
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

#include "platform/ui/TraducoesQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

bool CarregarTraducoesQt(QCoreApplication& app) {
    auto traducao = std::make_unique<QTranslator>();
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    traducao->setParent(&app);  // the application owns it from here on
    return QCoreApplication::installTranslator(traducao.release());
}

void UsaLocaleBrasileiro() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

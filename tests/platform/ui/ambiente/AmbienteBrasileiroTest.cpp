// A terminal whose machine speaks English (LANG=C, LC_ALL=C) still shows Qt's
// own screens in Portuguese: the file dialog's kinds of entries and its dates.
// Its own program: the locale must be set before the QApplication exists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "platform/ui/TraducoesQt.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(AmbienteBrasileiro, FileDialogInPortugueseUnderAnEnglishMachine) {
    setenv("LANG", "C", 1);
    setenv("LC_ALL", "C", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UsaLocaleBrasileiro();
    int argc = 1;
    char nome[] = "ambiente";
    char* argv[] = {nome, nullptr};
    QApplication app(argc, argv);
    ASSERT_TRUE(CarregarTraducoesQt(app));

    const TempDir temporaria;
    const fs::path& pasta = temporaria.Path();
    fs::create_directories(pasta / "subpasta");
    std::ofstream(pasta / "nota.txt") << "x";

    // The model of Qt's file dialog, as the dialog shows it.
    QFileSystemModel modelo;
    const QModelIndex raiz = modelo.setRootPath(QString::fromStdString(pasta.string()));
    QEventLoop espera;
    QObject::connect(&modelo, &QFileSystemModel::directoryLoaded, &espera, &QEventLoop::quit);
    QTimer::singleShot(5000, &espera, &QEventLoop::quit);
    if (modelo.rowCount(raiz) < 2) espera.exec();
    const QModelIndex sub = modelo.index(QString::fromStdString((pasta / "subpasta").string()));
    const QModelIndex arquivo = modelo.index(QString::fromStdString((pasta / "nota.txt").string()));
    ASSERT_TRUE(sub.isValid() && arquivo.isValid());

    EXPECT_EQ(modelo.data(sub.siblingAtColumn(2)).toString(), "Pasta");
    EXPECT_EQ(modelo.headerData(3, Qt::Horizontal).toString(), "Data de modificação");
    const std::string data = modelo.data(arquivo.siblingAtColumn(3)).toString().toStdString();
    EXPECT_TRUE(std::regex_search(data, std::regex("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}"))) << data;
}

} // namespace

/*
 * Each test gets a fresh TDFeSSL with its crypt, HTTP and XML-sign libraries chosen in SetUp, plus
 * a temporary folder used as the certificate store and deleted in TearDown. UsarPfx hands the
 * facade a password and a PFX's bytes; Ler, Gravar and Caminho read, write and name files in that
 * folder.
 */
#pragma once
// A facade with the system's back-ends (OpenSSL, libcurl, libxml2), the test
// PKI, and a temporary folder of its own that serves as the store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fiscal/ssl/FiscDFeSSL.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/SaidaComando.h"

class FacadeFixture : public ::testing::Test {
protected:
    const TPkiTeste& pki = TPkiTeste::Padrao();
    std::filesystem::path dir;
    TDFeSSL ssl;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep separate processes and tests from sharing a store.
        dir = std::filesystem::temp_directory_path() /
              ("fiscssl_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::create_directories(dir / "store");
        ssl.SetSSLCryptLib(cryWinCrypt);
        ssl.SetSSLHttpLib(httpWinHttp);
        ssl.SetSSLXmlSignLib(xsLibXml2);
        ssl.PastaCertificados = (dir / "store").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void UsarPfx(const std::string& caminho, const std::string& senha = TPkiTeste::Senha) {
        // The password goes in before the bytes, so loading sees the new pair.
        ssl.SetSenha(senha);
        ssl.SetDadosPFX(Ler(caminho));
    }
    static std::string Ler(const std::filesystem::path& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        // A file that cannot be opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    void Gravar(const std::string& nome, const std::string& texto) {
        std::ofstream(dir / nome, std::ios::binary) << texto;
    }
    std::string Caminho(const std::string& nome) const { return (dir / nome).string(); }
};

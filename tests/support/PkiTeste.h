#pragma once
// The test PKI: a certification authority, a second one that nobody trusts,
// server certificates for 127.0.0.1 and client certificates in the style of
// ICP-Brasil ("NAME:CNPJ" common name, the CNPJ in the alternative names),
// made with OpenSSL. It is made once in a folder of the system's temporary
// folder (under a file lock, so parallel test programs share it) and reused.
#include <string>

struct TPkiTeste {
    static constexpr const char* Senha = "Pfx#Teste-2024";
    static constexpr const char* CNPJ = "11222333000181";
    static constexpr const char* RazaoSocial = "EMPRESA TESTE LTDA";

    std::string Pasta;  // with a trailing "/"

    std::string CaCert;            // PEM of the authority that issued everything below
    std::string OutraCaCert;       // PEM of an authority nobody trusts
    std::string ServidorCert;      // PEM, 127.0.0.1 (IP alternative name), issued by CaCert
    std::string ServidorChave;
    std::string ServidorOutraCaCert;  // PEM, 127.0.0.1, issued by OutraCaCert
    std::string ServidorOutraCaChave;

    std::string ClientePfx;        // PFX (AES, PBKDF2) of the client, with the CA in the chain
    std::string ClienteCert;       // PEM of the same certificate
    std::string ClienteChave;      // PEM of its key (unencrypted)
    std::string ClienteSerie;      // upper-case hexadecimal
    std::string ClienteLegadoPfx;  // the same certificate and key, PFX with RC2/3DES (openssl -legacy)
    std::string ClienteVencidoPfx;  // a client certificate whose validity ended yesterday
    std::string ClienteOutraCaPfx;  // a client certificate issued by OutraCaCert
    std::string SemChavePfx;       // a PFX holding the certificate alone
    std::string CorrompidoPfx;     // the first half of ClientePfx
    std::string PessoaFisicaPfx;   // subject without CNPJ; a CPF in the alternative names
    std::string PessoaFisicaCPF;

    // Made on first use.
    static const TPkiTeste& Padrao();
    // `n` further client PFX files (password Senha, serials 1000.., each with
    // its own CNPJ in the common name) written into `pasta`.
    static void CriarLoja(const std::string& pasta, int n);
};

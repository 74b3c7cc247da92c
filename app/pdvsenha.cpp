// Prints the stored form of the password read from standard input (one line),
// so scripts can store a user's password without it appearing on a command line.
#include <iostream>
#include <string>

#include "platform/PasswordHash.h"

int main() {
    std::string senha;
    if (!std::getline(std::cin, senha)) {
        std::cerr << "pdvsenha: nenhuma senha recebida\n";
        return 2;
    }
    std::cout << PasswordHash::Hash(senha) << "\n";
    return 0;
}

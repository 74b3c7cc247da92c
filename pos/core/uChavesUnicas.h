#pragma once
// What a repeated value means to the user: every primary key, unique
// constraint and unique index of the database, by its name, as the field or
// the record that repeats ("já existe um usuário com este login.").
#include <string>

// The sentence for a save the database refused because the value of the
// key (or index) `nome` is already stored; a key this program does not
// know gets a sentence that names no field.
std::string ChaveRepetida(const std::string& nome);

#pragma once
// The exception classes every layer raises and every form handler catches.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
    std::string Message() const { return what(); }
};

// A text that does not convert to the value asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Raised by an operation whose building block is not in this build yet.
// `recurso` names the feature as the user knows it ("Emissão da NFC-e").
class ENaoImplementado : public Exception {
public:
    explicit ENaoImplementado(const std::string& recurso)
        : Exception(recurso + " ainda não disponível nesta versão") {}
};

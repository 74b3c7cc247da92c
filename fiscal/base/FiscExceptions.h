#pragma once
// Exceptions of the fiscal layer. Each carries only its message text.
#include "platform/Exception.h"

class EFiscException : public Exception {
public:
    using Exception::Exception;
};

class EFiscDFeException : public EFiscException {
public:
    using EFiscException::EFiscException;
    // Both forms keep the message exactly as given.
    static EFiscDFeException Create(const std::string& msg) { return EFiscDFeException(msg); }
    static EFiscDFeException CreateDef(const std::string& msg) { return EFiscDFeException(msg); }
};

class EFiscDFeExceptionNoPrivateKey : public EFiscDFeException {
public:
    using EFiscDFeException::EFiscDFeException;
};

class EFiscDFeExceptionTimeOut : public EFiscDFeException {
public:
    using EFiscDFeException::EFiscDFeException;
};

class EFiscNFeException : public EFiscDFeException {
public:
    using EFiscDFeException::EFiscDFeException;
};

// Failures of the XML document layer.
class EFiscXmlException : public Exception {
public:
    using Exception::Exception;
};

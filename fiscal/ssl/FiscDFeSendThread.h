#pragma once
// One HTTP send on a worker thread of its own, so that the caller can give up
// waiting when the time-out ends: the worker has an HTTP back-end of its own
// and sends inside the facade's send lock; an abandoned send is aborted and
// ends on its own, and the owner joins it later.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fiscal/ssl/FiscDFeSSLHttpClass.h"

class TDFeSSL;

class TDFeSendThread {
public:
    // Starts the send at once (POST, status check on, no authorisation
    // header). Raises EFiscDFeException "TDFeSendThread, parâmetros inválidos"
    // without a facade, an XML or an address.
    TDFeSendThread(TDFeSSL* facade, std::unique_ptr<TDFeSSLHttpClass> http, std::recursive_mutex& secao,
                   const std::string& xml, const std::string& url, const std::string& soapAction,
                   const std::string& mimeType);
    // Waits for the worker to end.
    ~TDFeSendThread();
    TDFeSendThread(const TDFeSendThread&) = delete;
    TDFeSendThread& operator=(const TDFeSendThread&) = delete;

    // The worker ended, or an answer or an error is there.
    bool Done() const;
    // Waits for Done, at most until `limite`, looking every 50 ms at the most.
    void Aguardar(std::chrono::steady_clock::time_point limite);
    std::string Response() const;
    std::string ExceptMessage() const;
    // Stops a send still running through its back-end.
    void Abort();

private:
    void Executar(std::string xml, std::string url, std::string soapAction, std::string mimeType);

    std::unique_ptr<TDFeSSLHttpClass> FSSLHttp;
    std::recursive_mutex& FSecao;
    mutable std::mutex FTrava;
    std::condition_variable FFim;
    std::string FResponse, FExceptMessage;
    bool FTerminada = false;
    bool FEnviando = false;
    bool FAbortado = false;
    std::thread FThread;
};

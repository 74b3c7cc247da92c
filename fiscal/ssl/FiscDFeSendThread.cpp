/*
 * Runs one HTTP send on its own std::thread, which the constructor starts, and publishes the
 * answer or the error text for the caller to poll or wait on. The worker holds the shared
 * recursive lock for the whole send, so sends that share it go one at a time. FTrava guards only
 * the flags and results, so Abort can reach the back-end while a send is under way. The destructor
 * joins, so it blocks until the worker has ended.
 */
#include "fiscal/ssl/FiscDFeSendThread.h"

#include <exception>

#include "fiscal/base/FiscExceptions.h"

TDFeSendThread::TDFeSendThread(TDFeSSL* facade, std::unique_ptr<TDFeSSLHttpClass> http,
                               std::recursive_mutex& secao, const std::string& xml, const std::string& url,
                               const std::string& soapAction, const std::string& mimeType)
    : FSSLHttp(std::move(http)), FSecao(secao) {
    if (!facade || !FSSLHttp || xml.empty() || url.empty())
        throw EFiscDFeException("TDFeSendThread, parâmetros inválidos");
    // The thread starts last, after every member is set, and gets its own copies of the strings.
    // When the parameter check throws, no thread exists.
    FThread = std::thread(&TDFeSendThread::Executar, this, xml, url, soapAction, mimeType);
}

TDFeSendThread::~TDFeSendThread() {
    if (FThread.joinable()) FThread.join();
}

void TDFeSendThread::Executar(std::string xml, std::string url, std::string soapAction, std::string mimeType) {
    std::string resposta, erro;
    {
        std::lock_guard<std::recursive_mutex> secao(FSecao);
        bool abortado;
        {
            std::lock_guard<std::mutex> l(FTrava);
            abortado = FAbortado;
            // FEnviando tells Abort that the back-end is now in use and may be interrupted.
            FEnviando = !abortado;
        }
        // A send abandoned before it began is not made at all.
        if (!abortado) {
            try {
                // Any std::exception from the back-end becomes the error text instead of leaving
                // the thread.
                resposta = FSSLHttp->Enviar(xml, url, soapAction, mimeType, "", true);
            } catch (const std::exception& e) {
                erro = e.what();
            }
        }
    }
    // The results are published only after the shared lock is released, together with FTerminada,
    // and then all waiters are woken.
    std::lock_guard<std::mutex> l(FTrava);
    FEnviando = false;
    FResponse = std::move(resposta);
    FExceptMessage = std::move(erro);
    FTerminada = true;
    FFim.notify_all();
}

bool TDFeSendThread::Done() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FTerminada || !FResponse.empty() || !FExceptMessage.empty();
}

void TDFeSendThread::Aguardar(std::chrono::steady_clock::time_point limite) {
    std::unique_lock<std::mutex> l(FTrava);
    while (!FTerminada) {
        const auto agora = std::chrono::steady_clock::now();
        if (agora >= limite) return;
        // Waking at least every 50 ms rechecks the clock and the flag even without a notification.
        // The method returns at limite whether or not the worker has ended.
        FFim.wait_until(l, std::min(limite, agora + std::chrono::milliseconds(50)));
    }
}

std::string TDFeSendThread::Response() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FResponse;
}

std::string TDFeSendThread::ExceptMessage() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FExceptMessage;
}

void TDFeSendThread::Abort() {
    std::lock_guard<std::mutex> l(FTrava);
    FAbortado = true;
    // Abortar is called only while the send is running. An abort that comes before the send begins
    // makes Executar skip the send entirely.
    if (FEnviando) FSSLHttp->Abortar();
}

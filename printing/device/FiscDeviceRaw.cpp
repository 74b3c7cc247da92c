/*
 * Sends raw jobs to CUPS queues through libcups. TDestinos owns the destination list for one
 * lookup, Filas turns it into queue names, and AcharFila matches the port's name against them.
 * Conectar and every EnviaString both do that lookup, so a queue that disappears after activation
 * fails on the next write.
 */
#include "printing/device/FiscDeviceRaw.h"

#include <cups/cups.h>
#include <strings.h>

#include "platform/Exception.h"
#include "printing/device/FiscDevice.h"

namespace {

// The server's queues, freed on the way out.
class TDestinos {
public:
    TDestinos() { n_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &d_); }
    ~TDestinos() { cupsFreeDests(n_, d_); }
    TDestinos(const TDestinos&) = delete;
    TDestinos& operator=(const TDestinos&) = delete;
    // begin and end let the list be walked with a range-based for.
    cups_dest_t* begin() const { return d_; }
    cups_dest_t* end() const { return d_ + n_; }
    bool empty() const { return n_ == 0; }

private:
    int n_ = 0;
    cups_dest_t* d_ = nullptr;
};

std::string NomeDaFila(const std::string& porta) {
    return porta.size() >= 4 && ::strncasecmp(porta.c_str(), "RAW:", 4) == 0 ? porta.substr(4) : porta;
}

} // namespace

std::vector<std::string> TFiscDeviceRaw::Filas() {
    std::vector<std::string> nomes;
    TDestinos destinos;
    for (const cups_dest_t& d : destinos)
        if (!d.instance) nomes.insert(d.is_default ? nomes.begin() : nomes.end(), d.name);
    return nomes;
}

bool TFiscDeviceRaw::ExisteFila(const std::string& nome) {
    for (const std::string& f : Filas())
        if (::strcasecmp(f.c_str(), nome.c_str()) == 0) return true;
    return false;
}

std::string TFiscDeviceRaw::AcharFila() const {
    std::string nome = NomeDaFila(FPorta);
    std::vector<std::string> filas = Filas();
    // "*" takes the first name, which is the default queue when the server has one.
    if (nome == "*") {
        if (filas.empty()) throw Exception("Erro Nenhuma impressora Padrão foi detectada");
        return filas.front();
    }
    for (const std::string& f : filas)
        if (f == nome) return f;
    // An exact match is tried before a case-insensitive one, so "Epson" and "EPSON" each resolve
    // to themselves when both exist.
    for (const std::string& f : filas)
        if (::strcasecmp(f.c_str(), nome.c_str()) == 0) return f;
    throw Exception("Impressora não encontrada [" + nome + "]");
}

void TFiscDeviceRaw::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TFiscDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    AcharFila();
}

void TFiscDeviceRaw::EnviaString(const std::string& AString) {
    std::string fila = AcharFila();
    cups_option_t* opcoes = nullptr;
    // The raw option asks CUPS to pass the bytes through unfiltered.
    int nOpcoes = cupsAddOption("raw", "true", 0, &opcoes);
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, fila.c_str(), FDevice.NomeDocumento().c_str(), nOpcoes, opcoes);
    cupsFreeOptions(nOpcoes, opcoes);
    // Every failing step raises with its name and the last CUPS error.
    auto falha = [&](const char* passo) {
        throw Exception("Erro ao imprimir na impressora " + fila + " (" + passo + "): " + cupsLastErrorString());
    };
    if (job == 0) falha("criar trabalho");
    // The final 1 marks this as the job's last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, fila.c_str(), job, FDevice.NomeDocumento().c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE)
        falha("iniciar documento");
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, AString.data(), AString.size()) != HTTP_STATUS_CONTINUE)
        falha("enviar dados");
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.c_str()) != IPP_STATUS_OK) falha("concluir documento");
}

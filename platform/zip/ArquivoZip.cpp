#include "platform/zip/ArquivoZip.h"

#include <minizip/zip.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <vector>

#include "platform/ArquivoAtomico.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

TArquivoZip::TArquivoZip(const std::string& arquivo)
    : arquivo_(arquivo), gravacao_(std::make_unique<arquivo::TGravacao>(arquivo)) {
    zip_ = zipOpen64(gravacao_->Caminho().c_str(), APPEND_STATUS_CREATE);
    if (!zip_) throw Exception("Não foi possível criar o arquivo " + arquivo);
}

TArquivoZip::~TArquivoZip() { Descarta(); }

void TArquivoZip::Descarta() {
    if (zip_) zipClose(static_cast<zipFile>(zip_), nullptr);
    zip_ = nullptr;
    gravacao_.reset();  // the temporary goes with it
}

namespace {

// The general-purpose flag that marks an entry's name as UTF-8, so that
// accented folder and file names read back as written.
constexpr uLong kNomeUtf8 = 1 << 11;
// Made on Unix (ZIP 2.0): readers take the name as it is, with no DOS code
// page conversion, and the entry's permissions from the external attributes.
constexpr uLong kFeitoEmUnix = (3 << 8) | 20;

// The entry's date and time (the file's last change, in local time) and
// its permissions (a regular file, read by all, written by its owner).
zip_fileinfo Info(const std::string& origem) {
    zip_fileinfo info{};
    info.external_fa = static_cast<uLong>(S_IFREG | 0644) << 16;
    struct stat st {};
    struct tm t {};
    if (::stat(origem.c_str(), &st) == 0 && ::localtime_r(&st.st_mtime, &t)) {
        info.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
    }
    return info;
}

} // namespace

std::string TArquivoZip::NomeDaEntrada(std::string_view nome) {
    const std::string texto = utf8::SemControles(utf8::FromWin1252(nome));
    std::vector<std::string> partes;
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fim = texto.find_first_of("/\\", inicio);
        if (fim == std::string::npos) fim = texto.size();
        const std::string parte = texto.substr(inicio, fim - inicio);
        if (parte == "..") {
            if (!partes.empty()) partes.pop_back();
        } else if (!parte.empty() && parte != ".") {
            partes.push_back(parte);
        }
        inicio = fim + 1;
    }
    std::string limpo;
    for (const std::string& p : partes) limpo += (limpo.empty() ? "" : "/") + p;
    if (limpo.empty()) throw Exception("Nome inválido para um arquivo dentro do zip: \"" + texto + "\"");
    return limpo;
}

void TArquivoZip::Adiciona(const std::string& origem, const std::string& nomeDado) {
    const std::string nome = NomeDaEntrada(nomeDado);
    std::ifstream entrada(origem, std::ios::binary);
    if (!entrada) throw Exception("Não foi possível ler o arquivo " + origem);
    zipFile z = static_cast<zipFile>(zip_);
    const zip_fileinfo info = Info(origem);
    if (zipOpenNewFileInZip4_64(z, nome.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kFeitoEmUnix, kNomeUtf8, 1) != ZIP_OK)
        throw Exception("Não foi possível gravar " + nome + " em " + arquivo_);
    std::vector<char> bloco(64 * 1024);
    int erro = ZIP_OK;
    while (erro == ZIP_OK && entrada) {
        entrada.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
        const auto lidos = entrada.gcount();
        if (lidos > 0) erro = zipWriteInFileInZip(z, bloco.data(), static_cast<unsigned>(lidos));
    }
    const int fechou = zipCloseFileInZip(z);
    if (erro != ZIP_OK || fechou != ZIP_OK || entrada.bad())
        throw Exception("Não foi possível gravar " + nome + " em " + arquivo_);
}

void TArquivoZip::Fecha() {
    zipFile z = static_cast<zipFile>(zip_);
    zip_ = nullptr;
    if (zipClose(z, nullptr) != ZIP_OK) {
        gravacao_.reset();
        throw Exception("Não foi possível concluir o arquivo " + arquivo_);
    }
    gravacao_->Conclui();
}

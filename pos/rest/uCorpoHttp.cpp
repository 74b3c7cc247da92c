#include "pos/rest/uCorpoHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

namespace {

// Appends to the file are gathered in memory up to this size.
constexpr size_t Pendente = 64 * 1024;

std::atomic<size_t> limiteEmArquivos{1024 * 1024 * 1024};
thread_local const TCorpoHttp::TAbandono* abandono = nullptr;
thread_local const TCorpoHttp::TConta* conta = nullptr;

// The bytes of the files, in all and by the address they are charged to.
class TEspacoDosArquivos {
public:
    // Takes `bytes` for `endereco`, or raises ESemEspacoParaResposta.
    void Reserva(const std::string& endereco, size_t bytes) {
        std::lock_guard lock(mutex_);
        const size_t limite = limiteEmArquivos;
        if (total_ + bytes > limite)
            throw ESemEspacoParaResposta("as respostas em arquivo passariam do limite: " + std::to_string(total_) +
                                         " + " + std::to_string(bytes) + " > " + std::to_string(limite) + " bytes");
        size_t& doEndereco = porEndereco_[endereco];
        // An equal share for each address holding files, this one counted,
        // and as much left for one more.
        const size_t enderecos = porEndereco_.size();
        const size_t parte = limite / (enderecos + 1);
        if (doEndereco + bytes > parte) {
            const size_t tinha = doEndereco;
            if (doEndereco == 0) porEndereco_.erase(endereco);
            throw ESemEspacoParaResposta(
                "as respostas em arquivo do endereço " + Nome(endereco) + " passariam da sua parte do limite: " +
                std::to_string(tinha) + " + " + std::to_string(bytes) + " > " + std::to_string(parte) + " bytes (" +
                std::to_string(limite) + " / " + std::to_string(enderecos + 1) + ", com " + std::to_string(enderecos) +
                " endereço(s) com arquivos; " + std::to_string(total_) + " bytes em arquivos)");
        }
        doEndereco += bytes;
        total_ += bytes;
    }
    void Libera(const std::string& endereco, size_t bytes) {
        if (bytes == 0) return;
        std::lock_guard lock(mutex_);
        total_ -= bytes;
        Solta(endereco, bytes);
    }
    // Bytes no address holds any more.
    void Descarta(size_t bytes) {
        std::lock_guard lock(mutex_);
        total_ -= bytes;
    }
    // `endereco` holds, or no longer holds, `bytes` already counted in the total.
    void Segura(const std::string& endereco, size_t bytes) {
        if (bytes == 0) return;
        std::lock_guard lock(mutex_);
        porEndereco_[endereco] += bytes;
    }
    void Larga(const std::string& endereco, size_t bytes) {
        if (bytes == 0) return;
        std::lock_guard lock(mutex_);
        Solta(endereco, bytes);
    }
    size_t Total() {
        std::lock_guard lock(mutex_);
        return total_;
    }
    size_t De(const std::string& endereco) {
        std::lock_guard lock(mutex_);
        auto it = porEndereco_.find(endereco);
        return it == porEndereco_.end() ? 0 : it->second;
    }

private:
    void Solta(const std::string& endereco, size_t bytes) {
        auto it = porEndereco_.find(endereco);
        if ((it->second -= bytes) == 0) porEndereco_.erase(it);
    }
    static std::string Nome(const std::string& endereco) { return endereco.empty() ? "(nenhum)" : endereco; }

    std::mutex mutex_;
    size_t total_ = 0;
    std::map<std::string, size_t> porEndereco_;
};

TEspacoDosArquivos espaco;

[[noreturn]] void Falhou(const char* o_que) { throw std::system_error(errno, std::generic_category(), o_que); }

bool FaltaEspaco(int erro) { return erro == ENOSPC || erro == EDQUOT || erro == EFBIG; }

void EscreveTudo(int fd, std::string_view texto) {
    for (size_t escritos = 0; escritos < texto.size();) {
        const ssize_t n = write(fd, texto.data() + escritos, texto.size() - escritos);
        if (n < 0 && FaltaEspaco(errno)) throw ESemEspacoParaResposta("pasta temporária cheia");
        if (n < 0 && errno != EINTR) Falhou("gravação da resposta");
        if (n > 0) escritos += static_cast<size_t>(n);
    }
}

// The folder of temporary files: TMPDIR, or /tmp.
std::string PastaTemporaria() {
    const char* pasta = std::getenv("TMPDIR");
    return pasta && *pasta ? pasta : "/tmp";
}

// A new file nobody else can open (no name, or its name removed at once).
int AbreTemporario() {
    const std::string pasta = PastaTemporaria();
    const int fd = open(pasta.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // A file system without unnamed files (an overlay of an older kernel).
    std::string nome = pasta + "/pdv-resposta-XXXXXX";
    const int outro = mkostemp(nome.data(), O_CLOEXEC);
    if (outro < 0) throw ESemEspacoParaResposta("nenhum arquivo temporário pode ser criado em " + pasta);
    unlink(nome.c_str());
    return outro;
}

} // namespace

class TCorpoHttp::TArquivo {
public:
    explicit TArquivo(int fd) : Fd(fd), Endereco(conta ? conta->endereco_ : "") {}
    ~TArquivo() {
        close(Fd);
        if (Entregue_) espaco.Descarta(Bytes);
        else espaco.Libera(Endereco, Bytes);
    }
    TArquivo(const TArquivo&) = delete;
    TArquivo& operator=(const TArquivo&) = delete;
    // Written whole and given out: its bytes no longer count for Endereco,
    // only in the total.
    void Entregue() {
        if (!Entregue_.exchange(true)) espaco.Larga(Endereco, Bytes);
    }
    const int Fd;
    const std::string Endereco;  // holds its bytes while it is built
    size_t Bytes = 0;            // counted among those of the files

private:
    std::atomic<bool> Entregue_{false};
};

// A copy's hold on its file for a client address.
class TCorpoHttp::TPosse {
public:
    TPosse(std::string endereco, size_t bytes) : endereco_(std::move(endereco)), bytes_(bytes) {
        espaco.Segura(endereco_, bytes_);
    }
    ~TPosse() { espaco.Larga(endereco_, bytes_); }
    TPosse(const TPosse&) = delete;
    TPosse& operator=(const TPosse&) = delete;

private:
    const std::string endereco_;
    const size_t bytes_;
};

TCorpoHttp::TAbandono::TAbandono(std::function<bool()> esperada)
    : esperada_(std::move(esperada)), anterior_(abandono) {
    abandono = this;
}

TCorpoHttp::TAbandono::~TAbandono() { abandono = anterior_; }

TCorpoHttp::TConta::TConta(std::string endereco) : endereco_(std::move(endereco)), anterior_(conta) { conta = this; }

TCorpoHttp::TConta::~TConta() { conta = anterior_; }

void TCorpoHttp::LimitaArquivos(size_t bytes) { limiteEmArquivos = bytes; }

size_t TCorpoHttp::EmArquivos() { return espaco.Total(); }

size_t TCorpoHttp::EmArquivosDe(const std::string& endereco) { return espaco.De(endereco); }

TCorpoHttp::TCorpoHttp(std::string texto) : texto_(std::move(texto)), tamanho_(texto_.size()) {
    if (tamanho_ <= EmMemoria) return;
    std::string todo;
    todo.swap(texto_);
    tamanho_ = 0;
    Acrescenta(todo);
}

void TCorpoHttp::Acrescenta(std::string_view texto) {
    if (!arquivo_ && texto_.size() + texto.size() > EmMemoria) {
        arquivo_ = std::make_shared<TArquivo>(AbreTemporario());
    }
    tamanho_ += texto.size();
    if (arquivo_ && texto_.size() + texto.size() > Pendente) {
        Grava();
        Escreve(texto);
        return;
    }
    texto_.append(texto);
}

void TCorpoHttp::Escreve(std::string_view texto) {
    if (abandono && !abandono->esperada_()) throw ERespostaAbandonada();
    espaco.Reserva(arquivo_->Endereco, texto.size());
    arquivo_->Bytes += texto.size();
    EscreveTudo(arquivo_->Fd, texto);
}

void TCorpoHttp::Grava() {
    Escreve(texto_);
    std::string().swap(texto_);
}

void TCorpoHttp::Conclui() {
    if (arquivo_ && !texto_.empty()) Grava();
}

TCorpoHttp TCorpoHttp::Para(const std::string& endereco) const {
    TCorpoHttp copia = *this;
    if (arquivo_) copia.posse_ = std::make_shared<const TPosse>(endereco, arquivo_->Bytes);
    return copia;
}

void TCorpoHttp::Entregue() {
    if (arquivo_) arquivo_->Entregue();
}

std::string TCorpoHttp::Texto() && {
    if (!arquivo_) return std::move(texto_);
    std::string todo(tamanho_, '\0');
    for (size_t lidos = 0; lidos < tamanho_;) {
        const size_t n = Le(lidos, todo.data() + lidos, tamanho_ - lidos);
        if (n == 0) break;
        lidos += n;
    }
    return todo;
}

size_t TCorpoHttp::Le(size_t inicio, char* destino, size_t n) {
    Conclui();
    for (;;) {
        const ssize_t lidos = pread(arquivo_->Fd, destino, n, static_cast<off_t>(inicio));
        if (lidos >= 0) return static_cast<size_t>(lidos);
        if (errno != EINTR) Falhou("leitura da resposta");
    }
}

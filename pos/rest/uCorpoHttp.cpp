#include "pos/rest/uCorpoHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// The bytes of the files, in all and by the address each counts for: a file
// being built counts for the address it is built for; built, for the one
// address whose clients alone hold copies of it, and for none while clients
// of several addresses do (it is on the disk once, whoever reads it).
class TEspacoDosArquivos {
public:
    // Takes `bytes` more for `arquivo`, being built for `endereco`, or raises
    // ESemEspacoParaResposta.
    void Reserva(const void* arquivo, const std::string& endereco, size_t bytes) {
        std::lock_guard lock(mutex_);
        const size_t limite = limiteEmArquivos;
        if (total_ + bytes > limite)
            throw ESemEspacoParaResposta("as respostas em arquivo passariam do limite: " + std::to_string(total_) +
                                         " + " + std::to_string(bytes) + " > " + std::to_string(limite) + " bytes");
        const auto [it, novo] = arquivos_.try_emplace(arquivo);
        TEstado& estado = it->second;
        if (novo) estado.Endereco = endereco;
        const size_t doEndereco = De(endereco);
        // An equal share for each address with files, this one counted, and
        // as much left for one more; never less than the largest reply being
        // built, so an address may always build one.
        const size_t enderecos = uso_.size() + (doEndereco == 0 ? 1 : 0);
        const size_t maior = std::max(MaiorEmConstrucao(), estado.Bytes + bytes);
        const size_t parte = std::max(limite / (enderecos + 1), maior);
        if (doEndereco + bytes > parte) {
            if (estado.Bytes == 0) arquivos_.erase(arquivo);
            throw ESemEspacoParaResposta(
                "as respostas em arquivo do endereço " + Nome(endereco) + " passariam da sua parte do limite: " +
                std::to_string(doEndereco) + " + " + std::to_string(bytes) + " > " + std::to_string(parte) +
                " bytes (" + std::to_string(limite) + " / " + std::to_string(enderecos + 1) + ", com " +
                std::to_string(enderecos) + " endereço(s) com arquivos, ou a maior resposta em construção, " +
                std::to_string(maior) + " bytes; " + std::to_string(total_) + " bytes em arquivos)");
        }
        estado.Bytes += bytes;
        uso_[endereco] += bytes;
        total_ += bytes;
    }
    // The file was built whole and given out in copies (Segura).
    void Construido(const void* arquivo) {
        Muda(arquivo, [](TEstado& estado) { estado.EmConstrucao = false; });
    }
    // A client of `endereco` holds a copy of the file, or no longer does.
    void Segura(const void* arquivo, const std::string& endereco) {
        Muda(arquivo, [&endereco](TEstado& estado) { ++estado.Donos[endereco]; });
    }
    void Larga(const void* arquivo, const std::string& endereco) {
        Muda(arquivo, [&endereco](TEstado& estado) {
            if (--estado.Donos[endereco] == 0) estado.Donos.erase(endereco);
        });
    }
    // The file is gone.
    void Libera(const void* arquivo) {
        std::lock_guard lock(mutex_);
        const auto it = arquivos_.find(arquivo);
        if (it == arquivos_.end()) return;
        Desconta(it->second);
        total_ -= it->second.Bytes;
        arquivos_.erase(it);
    }
    size_t Total() {
        std::lock_guard lock(mutex_);
        return total_;
    }
    size_t DoEndereco(const std::string& endereco) {
        std::lock_guard lock(mutex_);
        return De(endereco);
    }

private:
    struct TEstado {
        std::string Endereco;  // built for it
        size_t Bytes = 0;
        bool EmConstrucao = true;
        std::map<std::string, int> Donos;  // copies held, by address
    };

    size_t De(const std::string& endereco) const {
        const auto it = uso_.find(endereco);
        return it == uso_.end() ? 0 : it->second;
    }
    // The address the file counts for, or null.
    static const std::string* Dono(const TEstado& estado) {
        if (estado.EmConstrucao) return &estado.Endereco;
        return estado.Donos.size() == 1 ? &estado.Donos.begin()->first : nullptr;
    }
    // Applies `mudanca` to the file's state, moving its bytes to the address
    // it counts for after it.
    template <typename TMudanca>
    void Muda(const void* arquivo, const TMudanca& mudanca) {
        std::lock_guard lock(mutex_);
        const auto it = arquivos_.find(arquivo);
        if (it == arquivos_.end()) return;
        Desconta(it->second);
        mudanca(it->second);
        if (const std::string* dono = Dono(it->second); dono && it->second.Bytes > 0) uso_[*dono] += it->second.Bytes;
    }
    void Desconta(const TEstado& estado) {
        const std::string* dono = Dono(estado);
        if (!dono || estado.Bytes == 0) return;
        const auto it = uso_.find(*dono);
        if ((it->second -= estado.Bytes) == 0) uso_.erase(it);
    }
    size_t MaiorEmConstrucao() const {
        size_t maior = 0;
        for (const auto& [arquivo, estado] : arquivos_)
            if (estado.EmConstrucao) maior = std::max(maior, estado.Bytes);
        return maior;
    }
    static std::string Nome(const std::string& endereco) { return endereco.empty() ? "(nenhum)" : endereco; }

    std::mutex mutex_;
    size_t total_ = 0;
    std::map<const void*, TEstado> arquivos_;
    std::map<std::string, size_t> uso_;  // addresses with files, and their bytes
};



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
    ~TArquivo();
    TArquivo(const TArquivo&) = delete;
    TArquivo& operator=(const TArquivo&) = delete;
    const int Fd;
    const std::string Endereco;  // built for it
};

namespace {
TEspacoDosArquivos espaco;
}

TCorpoHttp::TArquivo::~TArquivo() {
    close(Fd);
    espaco.Libera(this);
}

// A copy's hold on its file for a client address.
class TCorpoHttp::TPosse {
public:
    TPosse(std::shared_ptr<const TArquivo> arquivo, std::string endereco)
        : arquivo_(std::move(arquivo)), endereco_(std::move(endereco)) {
        espaco.Segura(arquivo_.get(), endereco_);
    }
    ~TPosse() { espaco.Larga(arquivo_.get(), endereco_); }
    TPosse(const TPosse&) = delete;
    TPosse& operator=(const TPosse&) = delete;

private:
    const std::shared_ptr<const TArquivo> arquivo_;
    const std::string endereco_;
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

size_t TCorpoHttp::EmArquivosDe(const std::string& endereco) { return espaco.DoEndereco(endereco); }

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
    espaco.Reserva(arquivo_.get(), arquivo_->Endereco, texto.size());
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
    if (arquivo_) copia.posse_ = std::make_shared<const TPosse>(arquivo_, endereco);
    return copia;
}

void TCorpoHttp::Entregue() {
    if (arquivo_) espaco.Construido(arquivo_.get());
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

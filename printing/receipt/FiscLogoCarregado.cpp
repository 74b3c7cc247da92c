/*
 * Keeps the last decoded logo together with its origin. It decodes again only when the origin
 * differs: the setting's text, and for a file also its write time and size.
 */
#include "printing/receipt/FiscLogoCarregado.h"

#include <system_error>

#include "printing/receipt/FiscDFeReportUtil.h"

TFiscLogoCarregado::TOrigem TFiscLogoCarregado::OrigemDe(const std::string& ALogo) {
    TOrigem origem{ALogo};
    std::error_code erro;
    // Picture data, or a name that is not an existing file, is compared by its text alone.
    if (!std::filesystem::is_regular_file(ALogo, erro)) return origem;
    origem.Data = std::filesystem::last_write_time(ALogo, erro);
    origem.Tamanho = std::filesystem::file_size(ALogo, erro);
    return origem;
}

std::shared_ptr<const QImage> TFiscLogoCarregado::Imagem(const std::string& ALogo) {
    TOrigem origem = OrigemDe(ALogo);
    // The first call always loads, since no origin is held yet. An unreadable logo is also cached
    // as nothing and is not retried until the origin changes.
    if (FOrigem == origem) return FImagem;
    FImagem = DFeReportUtil::CarregarLogo(ALogo);
    FOrigem = std::move(origem);
    return FImagem;
}

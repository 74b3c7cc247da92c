#pragma once
// The logo picture of a receipt kept from one document to the next: a run
// of many documents decodes it once. It is read again when the logo setting
// changes or, for a file, when the file's time or size changes.
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class TFiscLogoCarregado {
public:
    // The picture of ALogo (a file name or the picture's data, as
    // DFeReportUtil::CarregarLogo reads it); nothing when blank or unreadable.
    std::shared_ptr<const QImage> Imagem(const std::string& ALogo);

private:
    struct TOrigem {
        std::string Logo;
        std::filesystem::file_time_type Data{};
        std::uintmax_t Tamanho = 0;
        bool operator==(const TOrigem&) const = default;
    };
    static TOrigem OrigemDe(const std::string& ALogo);

    std::optional<TOrigem> FOrigem;
    std::shared_ptr<const QImage> FImagem;
};

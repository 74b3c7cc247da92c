#pragma once
// Turns a text carrying formatting tags ("<n>", "</n>", a "<ce>" block with
// its content and "</ce>") into printer data: every known tag is handed to
// the owner's handlers, which return its bytes; everything else is copied.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TFiscTag {
public:
    const std::string& Nome() const { return FNome; }
    // Trimmed, lower-cased, with "<" and ">" added when missing.
    void SetNome(const std::string& nome);
    std::string Ajuda;
    bool EhBloco = false;
    int Sequencia = 0;

private:
    std::string FNome;
};

class TFiscTags {
public:
    TFiscTag& New();
    void Add(std::unique_ptr<TFiscTag> tag);
    // The first tag of that (lower-cased) name, or none.
    const TFiscTag* AcharTag(const std::string& NomeTag) const;
    int Count() const { return int(FItens.size()); }
    const TFiscTag& operator[](int i) const { return *FItens[size_t(i)]; }

private:
    std::vector<std::unique_ptr<TFiscTag>> FItens;
};

using TFiscTagOnTraduzirTag = std::function<void(const std::string& ATag, std::string& TagTraduzida)>;
using TFiscTagOnTraduzirTagBloco =
    std::function<void(const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido)>;
using TFiscTagOnAdicionarBlocoResposta = std::function<void(const std::string& ConteudoBloco)>;

class TFiscTagProcessor {
public:
    TFiscTags Tags;
    bool TraduzirTags = true;
    bool IgnorarTags = false;
    TFiscTagOnTraduzirTag OnTraduzirTag;
    TFiscTagOnTraduzirTagBloco OnTraduzirTagBloco;
    TFiscTagOnAdicionarBlocoResposta OnAdicionarBlocoResposta;

    void AddTags(const std::vector<std::string>& ArrayTags, const std::vector<std::string>& ArrayHelpTags,
                 bool TagEhBloco);
    std::string DecodificarTagsFormatacao(std::string_view ABinaryString);
    std::string TraduzirTag(const std::string& ATag);
    std::string TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco);
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda = true) const;

private:
    int FNivel = 0;
};

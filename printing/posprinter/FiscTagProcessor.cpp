/*
 * Rewrites a text carrying XML-like tags into printer data. It finds every tag, looks each one up
 * in the registry of known names, and replaces it with what the owner's handlers return; unknown
 * tags and plain text are copied as they are. A block tag takes everything up to its next matching
 * closing tag. That content is decoded again, one nesting level deeper, before it is handed to the
 * block handler. Output pieces are appended to the result and, at the outermost level only, also
 * reported through OnAdicionarBlocoResposta; FNivel counts the depth.
 */
#include "printing/posprinter/FiscTagProcessor.h"

#include <algorithm>
#include <map>

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"

namespace {

struct TTagAchada {
    std::string tag;
    size_t pos;  // 0-based
};

// Every tag of the text, in order, as the XML tag scanner finds them.
std::vector<TTagAchada> TodasAsTags(std::string_view texto) {
    std::vector<TTagAchada> tags;
    size_t posicao = 0;
    // The scanner takes a 1-based start and reports a 1-based position, with 0 meaning no further
    // tag. Each search resumes just past the tag found last.
    for (std::string tag = ProximaTagXml(texto, 1, posicao); posicao > 0;) {
        tags.push_back({tag, posicao - 1});
        size_t proxima = posicao + tag.size();
        tag = ProximaTagXml(texto, proxima, posicao);
    }
    return tags;
}

// Lowers the nesting counter on every way out of a pass.
struct TNivel {
    // Raises the counter on construction and lowers it on destruction, so the depth is restored
    // even when a handler throws.
    explicit TNivel(int& n) : n_(++n) {}
    ~TNivel() { --n_; }
    int& n_;
};

} // namespace

void TFiscTag::SetNome(const std::string& nome) {
    std::string n = fiscstr::Lower(fiscstr::Trim(nome));
    // " N " becomes "<n>", and "ce>" becomes "<ce>".
    if (!n.starts_with('<')) n = "<" + n;
    if (!n.ends_with('>')) n += ">";
    FNome = n;
}

TFiscTag& TFiscTags::New() {
    Add(std::make_unique<TFiscTag>());
    return *FItens.back();
}

void TFiscTags::Add(std::unique_ptr<TFiscTag> tag) {
    FItens.push_back(std::move(tag));
    // Sequencia is the tag's 1-based position in the registry.
    FItens.back()->Sequencia = int(FItens.size());
}

const TFiscTag* TFiscTags::AcharTag(const std::string& NomeTag) const {
    std::string nome = fiscstr::Lower(NomeTag);
    // Returns the first match, so a repeated name keeps the definition registered first.
    for (const auto& t : FItens)
        if (t->Nome() == nome) return t.get();
    return nullptr;
}

void TFiscTagProcessor::AddTags(const std::vector<std::string>& ArrayTags,
                                const std::vector<std::string>& ArrayHelpTags, bool TagEhBloco) {
    for (size_t i = 0; i < ArrayTags.size(); ++i) {
        TFiscTag& t = Tags.New();
        t.SetNome(ArrayTags[i]);
        // When there are fewer help texts than tags, the remaining tags keep an empty Ajuda.
        if (i < ArrayHelpTags.size()) t.Ajuda = ArrayHelpTags[i];
        t.EhBloco = TagEhBloco;
    }
}

std::string TFiscTagProcessor::TraduzirTag(const std::string& ATag) {
    std::string r;
    // Without a handler, or with IgnorarTags set, a known tag translates to nothing and so
    // disappears from the output.
    if (!ATag.empty() && !IgnorarTags && OnTraduzirTag) OnTraduzirTag(ATag, r);
    return r;
}

std::string TFiscTagProcessor::TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco) {
    std::string r = ConteudoBloco;
    // The literal block, and any block while IgnorarTags is set, returns its content undecoded.
    if (ATag.empty() || IgnorarTags || ATag == "<ignorar_tags>") return r;
    std::string decodificado = DecodificarTagsFormatacao(ConteudoBloco);
    // The handler receives the decoded content but starts from the raw content in r. Without a
    // handler, the raw content is returned.
    if (OnTraduzirTagBloco) OnTraduzirTagBloco(ATag, decodificado, r);
    return r;
}

std::string TFiscTagProcessor::DecodificarTagsFormatacao(std::string_view ABinaryString) {
    // With translation off, the text comes back unchanged and nothing is reported to
    // OnAdicionarBlocoResposta.
    if (!TraduzirTags) return std::string(ABinaryString);
    TNivel nivel(FNivel);
    std::string resultado;
    resultado.reserve(ABinaryString.size() + ABinaryString.size() / 4);
    auto anexar = [&](std::string_view parte) {
        if (parte.empty()) return;
        resultado.append(parte);
        // Nested content is reported only once, as part of the outer block's translation.
        if (FNivel <= 1 && OnAdicionarBlocoResposta) OnAdicionarBlocoResposta(std::string(parte));
    };
    std::vector<TTagAchada> tags = TodasAsTags(ABinaryString);
    // Where each tag text occurs, to find a block's closing tag without
    // walking every tag that follows it again.
    std::map<std::string, std::vector<size_t>, std::less<>> ocorrencias;
    for (size_t i = 0; i < tags.size(); ++i) ocorrencias[tags[i].tag].push_back(i);
    size_t consumido = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        const TTagAchada& t = tags[i];
        // Skips tags that lie inside a block already consumed.
        if (t.pos < consumido) continue;  // inside a block already translated
        anexar(ABinaryString.substr(consumido, t.pos - consumido));
        const TFiscTag* conhecida = Tags.AcharTag(t.tag);
        std::string traducao;
        size_t fim = t.pos + t.tag.size();
        if (!conhecida) {
            traducao = t.tag;
        } else if (!conhecida->EhBloco) {
            traducao = TraduzirTag(t.tag);
        } else {
            // "<ce>" looks for "</ce>" by exact text. A scanned "<CE>" still matches a lower-case
            // registry name, but it closes only on "</CE>".
            std::string fecha = "</" + t.tag.substr(1);
            auto oc = ocorrencias.find(fecha);
            size_t j = tags.size();
            if (oc != ocorrencias.end()) {
                // Finds the first closing occurrence after tag i. For example, with closings at
                // indexes 2 and 7 and i = 4, j becomes 7.
                auto it = std::upper_bound(oc->second.begin(), oc->second.end(), i);
                if (it != oc->second.end()) j = *it;
            }
            // With no closing tag, the opening tag translates to nothing, and the text after it is
            // processed as ordinary content.
            if (j < tags.size()) {
                std::string conteudo(ABinaryString.substr(fim, tags[j].pos - fim));
                traducao = TraduzirTagBloco(t.tag, conteudo);
                fim = tags[j].pos + tags[j].tag.size();
            }
        }
        anexar(traducao);
        consumido = fim;
    }
    // Copies whatever follows the last tag.
    anexar(ABinaryString.substr(consumido));
    return resultado;
}

void TFiscTagProcessor::RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const {
    AStringList.clear();
    for (int i = 0; i < Tags.Count(); ++i) {
        const TFiscTag& t = Tags[i];
        std::string linha = t.Nome();
        // Produces a line such as "<ce> - Bloco - help text", or just the name when IncluiAjuda is
        // false.
        if (IncluiAjuda) linha += std::string(t.EhBloco ? " - Bloco" : "") + " - " + t.Ajuda;
        AStringList.push_back(linha);
    }
}

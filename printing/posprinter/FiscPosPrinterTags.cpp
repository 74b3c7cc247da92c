// The printer's tag language: the vocabulary with its help texts, and what
// each tag becomes through the current command set.
#include <algorithm>
#include <charconv>
#include <optional>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscStrUtil.h"
#include "printing/posprinter/FiscPosImagem.h"
#include "printing/posprinter/FiscPosPrinter.h"

namespace {

using F = TFiscPosTipoFonte;

// Links a font tag's exact text to the font it affects and whether it turns that font on.
struct TFonteTag {
    const char* tag;
    F fonte;
    bool ligar;
};

// Note that "</fb>" turns Font B on and "</fa>" turns it off. Lookup is exact and case-sensitive,
// so "<E>" is not a font tag here.
const TFonteTag FontesTag[] = {
    {"<e>", F::ftExpandido, true},   {"</e>", F::ftExpandido, false},  {"<a>", F::ftAlturaDupla, true},
    {"</a>", F::ftAlturaDupla, false}, {"<n>", F::ftNegrito, true},     {"</n>", F::ftNegrito, false},
    {"<s>", F::ftSublinhado, true},  {"</s>", F::ftSublinhado, false}, {"<c>", F::ftCondensado, true},
    {"</c>", F::ftCondensado, false}, {"<i>", F::ftItalico, true},      {"</i>", F::ftItalico, false},
    {"</fa>", F::ftFonteB, false},   {"</fb>", F::ftFonteB, true},      {"<in>", F::ftInvertido, true},
    {"</in>", F::ftInvertido, false}};

// Returns a pointer into the static table, or nullptr when the tag is not a font tag.
const TFonteTag* FonteDaTag(const std::string& tag) {
    for (const auto& f : FontesTag)
        if (tag == f.tag) return &f;
    return nullptr;
}

// The content read as a decimal integer, or nothing.
std::optional<int> Numero(const std::string& s) {
    std::string t = fiscstr::Trim(s);
    int n = 0;
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole trimmed text must be a decimal integer. " 12 " gives 12, while "12a", "+5" and ""
    // give nothing, because from_chars takes a leading '-' but not '+'.
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
    return n;
}

std::optional<bool> Verdade(const std::string& s) {
    // Any integer counts as true unless it is 0. Otherwise only TRUE or FALSE in any case are
    // accepted. Anything else gives nothing, so callers keep their current value.
    if (auto n = Numero(s)) return *n != 0;
    std::string u = fiscstr::Upper(fiscstr::Trim(s));
    if (u == "TRUE") return true;
    if (u == "FALSE") return false;
    return std::nullopt;
}

std::string Filtrar(const std::string& s, const std::string& aceitos) {
    std::string r;
    // Keeps, in their original order, only the characters found in aceitos.
    for (char c : s)
        if (aceitos.find(c) != std::string::npos) r += c;
    return r;
}

const std::string Digitos = "0123456789";
const std::string Maiusculas = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

void TFiscPosPrinter::RegistrarTags() {
    auto& p = FTagProcessor;
    // Names and help texts are listed in the same order, each name followed by its help at the
    // same position. A new tag needs its help text added at the matching place. The final argument
    // is false here and true for the alignment and bar-code lists.
    p.AddTags({"<e>", "</e>", "<a>", "</a>", "<n>", "</n>", "<s>", "</s>", "<c>", "</c>", "<i>", "</i>", "</fn>",
               "</fa>", "</fb>", "<in>", "</in>", "</ae>", "</ce>", "</ad>", "</linha_simples>", "</linha_dupla>",
               "</pular_linhas>", "</logo>", "</corte>", "</corte_parcial>", "</corte_total>", "</abre_gaveta>",
               "</beep>", "</zera>", "</lf>", "</cr>", "</reset>"},
              {"Liga Expandido", "Desliga Expandido", "Liga Altura Dupla", "Desliga Altura Dupla", "Liga Negrito",
               "Desliga Negrito", "Liga Sublinhado", "Desliga Sublinhado", "Liga Condensado", "Desliga Condensado",
               "Liga Italico", "Desliga Italico", "Fonte Normal", "Liga Fonte Tipo A (normal)",
               "Liga Fonte Tipo B (condensada)", "Liga Fonte Invertida (Fundo Preto)", "Desliga Fonte Invertida",
               "Liga Alinhamento a Esquerda", "Liga Alinhamento ao Centro", "Liga Alinhamento a Direita",
               "Imprime Linha Simples", "Imprime Linha Dupla", "Pula N Linhas de acordo com propriedade do componente",
               "Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)",
               "Efetua Corte, conforme configuração de \"TipoCorte\"",
               "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)", "Efetua Corte Total no papel",
               "Aciona a abertura da Gaveta de Dinheiro",
               "Emite um Beep na Impressora (não disponivel em alguns modelos)",
               "Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e Espaço entre Linhas",
               "Pula para a própxima linha", "Retorna para o Inicio da Linha",
               "Reseta as configurações de Fonte Alinhamento"},
              false);
    p.AddTags({"<ad>", "<ae>", "<ce>"}, {"Texto Alinhado a Direita", "Texto Alinhado a Esquerda", "Texto Centralizado"},
              true);
    p.AddTags({"<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>", "<code128>", "<upca>",
               "<upce>", "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>"},
              {"Cod.Barras EAN8 - 7 numeros e 1 dig.verificador", "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador",
               "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre",
               "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR",
               "Cod.Barras Code11 - apenas números, tamanho livre",
               "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre",
               "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre",
               "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre",
               "Cod.Barras UPCA - 11 numeros e 1 dig.verificador", "Cod.Barras UPCE - 11 numeros e 1 dig.verificador",
               "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre",
               "Cod.Barra MSI - Apenas números, 1 dígito verificador", "Cod.Barras Code128 - Subtipo A",
               "Cod.Barras Code128 - Subtipo B (padrão) = <code128>",
               "Cod.Barras Code128 - Subtipo C (informar valores em BCD)"},
              true);
    // Tags registered one at a time, each with its own help text and its own block flag.
    struct TUma {
        const char* nome;
        const char* ajuda;
        bool bloco;
    };
    const TUma umas[] = {
        {"<qrcode>", "Cod.Barras QrCode", true},
        {"<abre_gaveta>", "Abertura de Gaveta Específica (1 ou 2)", true},
        {"<barra_mostrar>", "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM", true},
        {"<barra_largura>", "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)", true},
        {"<barra_altura>", "Configura a Altura do Cod.Barras: 0 a 255. (0=default)", true},
        {"<qrcode>", "Imprime QRCode de acordo com \"ConfigQRCode\"", true},
        {"<qrcode_tipo>", "Configura o Tipo de QRCode: 1,2", true},
        {"<qrcode_largura>", "Configura a Largura do QRCode: 1 a 16", true},
        {"<qrcode_error>", "Configura o Error Level do QRCode: 0 a 3", true},
        {"<bmp>",
         "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou AscII Art (0 e 1)",
         true},
        {"<mp>", "Liga Modo de Impressão em Página (em memória)", false},
        {"</mp>", "Desliga Modo de Impressão Página (em memória)", false},
        {"</mp_imprimir>", "Comanda a Impressão da Página na memória", false},
        {"<mp_direcao>",
         "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, 3-Baixo/Topo", true},
        {"<mp_esquerda>", "Posição Inicial Horizontal Modo Página (Esquerda)", true},
        {"<mp_topo>", "Posição Inicial Vertical Modo Página (Topo)", true},
        {"<mp_largura>", "Largura da Região no Modo Página", true},
        {"<mp_altura>", "Altura da Região no Modo Página", true},
        {"<mp_espaco>", "Espaço entre Linhas na Região no Modo Página", true},
        {"</mp_configurar>", "Envia a configuração de Coordenadas da Região e direção do Modo Página", false},
        {"<mp_pos>", "Define Posição X,Y no Modo Página", true},
        {"<logo_imprimir>", "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)", true},
        {"<logo_kc1>", "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48", true},
        {"<logo_kc2>", "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49", true},
        {"<logo_fatorx>", "Configura o aumento Horizonal do Logo, de 1 a 4", true},
        {"<logo_fatory>", "Configura o aumento Vertical do Logo, de 1 a 4", true},
        {"<ignorar_tags>", "Ignora todas as Tags contidas no Bloco", true}};
    // "<qrcode>" closes the bar-code list; the settings list names it again
    // with its own help text, as the printed tag list shows both.
    for (const TUma& u : umas) {
        // Each entry is appended as a new tag, so a name listed twice ends up registered twice.
        TFiscTag& t = p.Tags.New();
        t.SetNome(u.nome);
        t.Ajuda = u.ajuda;
        t.EhBloco = u.bloco;
    }
}

void TFiscPosPrinter::RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda) const {
    // Passes straight through to the tag processor; the help texts are included only when
    // IncluiAjuda is true.
    FTagProcessor.RetornarTags(AStringList, IncluiAjuda);
}

void TFiscPosPrinter::OnTraduzirTag(const std::string& ATag, std::string& TagTraduzida) {
    // An unsupported tag produces no bytes. It also skips AtualizarEstado, so the tracked font and
    // alignment do not change.
    if (FPosPrinterClass->TagNaoSuportada(ATag)) {
        TagTraduzida.clear();
        return;
    }
    // The command set translates first; the generic mapping is used only when the set returns
    // false. The tracked state is updated in both cases.
    if (!FPosPrinterClass->TraduzirTag(ATag, TagTraduzida)) TagTraduzida = TraduzirSimples(ATag);
    AtualizarEstado(ATag);
    GravarLog("TraduzirTag(" + ATag + ") -> " + BytesLegiveis(TagTraduzida));
}

std::string TFiscPosPrinter::TraduzirSimples(const std::string& tag) {
    TFiscPosPrinterClass& s = *FPosPrinterClass;
    const TFiscPosComandos& c = s.Cmd;
    auto corte = [&](const std::string& cmd) {
        // Every cut first feeds LinhasEntreCupons lines. The cut bytes are added only when
        // CortaPapel is set, so with it off the tag only feeds paper.
        return s.ComandoPuloLinhas(LinhasEntreCupons) + (CortaPapel ? cmd : std::string());
    };
    // Font tags are checked first, through the command set's ComandoFonte, so a set can override
    // them without a TraduzirTag.
    if (const TFonteTag* f = FonteDaTag(tag)) return s.ComandoFonte(f->fonte, f->ligar);
    if (tag == "</fn>") return c.FonteNormal;
    if (tag == "</ae>") return c.AlinhadoEsquerda;
    if (tag == "</ce>") return c.AlinhadoCentro;
    if (tag == "</ad>") return c.AlinhadoDireita;
    // The line is as wide as Colunas(). A negative column count gives an empty line.
    if (tag == "</linha_simples>") return std::string(size_t(std::max(Colunas(), 0)), '-');
    if (tag == "</linha_dupla>") return std::string(size_t(std::max(Colunas(), 0)), '=');
    if (tag == "</pular_linhas>") return s.ComandoPuloLinhas(LinhasEntreCupons);
    // A logo turned off by <logo_imprimir> produces no bytes.
    if (tag == "</logo>") return ConfigLogo.IgnorarLogo ? std::string() : s.ComandoLogo();
    if (tag == "</corte>") return corte(TipoCorte == TFiscPosTipoCorte::ctTotal ? c.CorteTotal : c.CorteParcial);
    if (tag == "</corte_parcial>") return corte(c.CorteParcial);
    if (tag == "</corte_total>") return corte(c.CorteTotal);
    if (tag == "</abre_gaveta>") return s.ComandoGaveta(1);
    if (tag == "</beep>") return c.Beep;
    // "</zera>" resets and then sends the spacing and code page again, while "</reset>" only sends
    // the reset command.
    if (tag == "</zera>") return c.Zera + s.ComandoInicializa();
    if (tag == "</lf>") return s.ComandoPuloLinhas(1);
    if (tag == "</cr>") return "\r";
    if (tag == "</reset>") return c.Zera;
    if (tag == "</ff>") return c.PuloDePagina;
    if (tag == "<mp>") return c.LigaModoPagina;
    // Leaving page mode prints the page held in memory before switching the mode off.
    if (tag == "</mp>") return c.ImprimePagina + c.DesligaModoPagina;
    if (tag == "</mp_imprimir>") return c.ImprimePagina;
    if (tag == "</mp_configurar>") return s.ComandoConfiguraModoPagina();
    // Unknown tags translate to nothing.
    return {};
}

void TFiscPosPrinter::AtualizarEstado(const std::string& tag) {
    auto zerarFonte = [&](bool manterFonteB) {
        bool b = FonteStatus.Contem(F::ftFonteB);
        FonteStatus = {F::ftNormal};
        if (manterFonteB && b) FonteStatus.Incluir(F::ftFonteB);
    };
    // Font tags set or clear their flag in FonteStatus; the other tags handled here change
    // alignment, page mode or the initialised flag.
    if (const TFonteTag* f = FonteDaTag(tag)) f->ligar ? FonteStatus.Incluir(f->fonte) : FonteStatus.Excluir(f->fonte);
    else if (tag == "</ae>") Alinhamento = TFiscPosTipoAlinhamento::alEsquerda;
    else if (tag == "</ad>") Alinhamento = TFiscPosTipoAlinhamento::alDireita;
    else if (tag == "</ce>") Alinhamento = TFiscPosTipoAlinhamento::alCentro;
    else if (tag == "<mp>") FModoPagina = true;
    else if (tag == "</mp>") FModoPagina = false;
    else if (tag == "</fn>") zerarFonte(false);
    else if (tag == "</zera>") {
        zerarFonte(true);
        // "</zera>" is sent together with the initialisation commands, so the printer counts as
        // initialised. "</reset>" leaves it uninitialised.
        FInicializada = true;
    } else if (tag == "</reset>") {
        zerarFonte(true);
        FInicializada = false;
    }
}

void TFiscPosPrinter::OnTraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco,
                                         std::string& BlocoTraduzido) {
    if (FPosPrinterClass->TagNaoSuportada(ATag)) {
        // Unlike a simple tag, an unsupported block tag keeps its content, passed through
        // untranslated.
        BlocoTraduzido = ConteudoBloco;
        return;
    }
    // A block translated by the command set returns here, before the log line below.
    if (FPosPrinterClass->TraduzirTagBloco(ATag, ConteudoBloco, BlocoTraduzido)) return;
    BlocoTraduzido = TraduzirBloco(ATag, ConteudoBloco);
    GravarLog("TraduzirTagBloco(" + ATag + ", " + BytesLegiveis(ConteudoBloco) + ") -> " + BytesLegiveis(BlocoTraduzido));
}

std::string TFiscPosPrinter::TraduzirBloco(const std::string& tag, const std::string& conteudo) {
    TFiscPosPrinterClass& s = *FPosPrinterClass;
    size_t col = size_t(std::max(Colunas(), 0));
    // Text is cut to the column count before alignment, so the padding below is never negative.
    std::string texto = conteudo.substr(0, col);
    // With 10 columns and "abc", "<ad>" puts 7 spaces before the text. "<ce>" puts 3 spaces before
    // and 4 after, because the odd space goes to the right.
    if (tag == "<ad>") return std::string(col - texto.size(), ' ') + texto;
    if (tag == "<ae>") return texto + std::string(col - texto.size(), ' ');
    if (tag == "<ce>") {
        size_t antes = (col - texto.size()) / 2;
        return std::string(antes, ' ') + texto + std::string(col - texto.size() - antes, ' ');
    }
    static const char* const barras[] = {"<ean8>",   "<ean13>", "<std>",     "<inter>",   "<code11>",
                                         "<code39>", "<code93>", "<code128>", "<upca>",    "<upce>",
                                         "<codabar>", "<msi>",  "<code128a>", "<code128b>", "<code128c>"};
    for (const char* b : barras)
        if (tag == b) return s.ComandoCodBarras(tag, AjustarCodBarras(conteudo, tag));
    // A non-numeric content keeps the current setting instead of resetting it.
    auto numero = [&](int atual) { return Numero(conteudo).value_or(atual); };
    if (tag == "<qrcode>") return s.ComandoQrCode(conteudo);
    // A drawer number that is not numeric means drawer 1.
    if (tag == "<abre_gaveta>") return s.ComandoGaveta(numero(1));
    // Settings tags only update the configuration and produce no bytes. Any tag not listed returns
    // its content unchanged.
    if (tag == "<barra_mostrar>") ConfigBarras.MostrarCodigo = Verdade(conteudo).value_or(ConfigBarras.MostrarCodigo);
    else if (tag == "<barra_largura>") ConfigBarras.LarguraLinha = numero(ConfigBarras.LarguraLinha);
    else if (tag == "<barra_altura>") ConfigBarras.Altura = numero(ConfigBarras.Altura);
    else if (tag == "<qrcode_tipo>") ConfigQRCode.SetTipo(numero(ConfigQRCode.Tipo()));
    else if (tag == "<qrcode_largura>") ConfigQRCode.SetLarguraModulo(numero(ConfigQRCode.LarguraModulo()));
    else if (tag == "<qrcode_error>") ConfigQRCode.SetErrorLevel(numero(ConfigQRCode.ErrorLevel()));
    else if (tag == "<bmp>") return TraduzirImagem(conteudo);
    else if (tag == "<mp_direcao>") {
        int d = Numero(conteudo).value_or(0);
        // Unlike the other settings, a direction outside 0 to 3, or a non-numeric one, resets to
        // left-to-right instead of keeping the current value.
        ConfigModoPagina.Direcao = d >= 0 && d <= 3 ? TFiscPosDirecao(d) : TFiscPosDirecao::dirEsquerdaParaDireita;
    } else if (tag == "<mp_esquerda>") ConfigModoPagina.Esquerda = numero(ConfigModoPagina.Esquerda);
    else if (tag == "<mp_topo>") ConfigModoPagina.Topo = numero(ConfigModoPagina.Topo);
    else if (tag == "<mp_largura>") ConfigModoPagina.Largura = numero(ConfigModoPagina.Largura);
    else if (tag == "<mp_altura>") ConfigModoPagina.Altura = numero(ConfigModoPagina.Altura);
    else if (tag == "<mp_espaco>") ConfigModoPagina.EspacoEntreLinhas = std::uint8_t(numero(ConfigModoPagina.EspacoEntreLinhas));
    else if (tag == "<mp_pos>") {
        // The content is read as "x,y", so "10,20" gives (10, 20). A missing comma or a bad number
        // gives 0 for that coordinate.
        size_t v = conteudo.find(',');
        TFiscPonto p{Numero(conteudo.substr(0, v)).value_or(0),
                     v == std::string::npos ? 0 : Numero(conteudo.substr(v + 1)).value_or(0)};
        return s.ComandoPosicionaModoPagina(p);
    } else if (tag == "<logo_imprimir>")
        ConfigLogo.IgnorarLogo = !Verdade(conteudo).value_or(!ConfigLogo.IgnorarLogo);
    else if (tag == "<logo_kc1>") ConfigLogo.KeyCode1 = std::uint8_t(numero(ConfigLogo.KeyCode1));
    else if (tag == "<logo_kc2>") ConfigLogo.KeyCode2 = std::uint8_t(numero(ConfigLogo.KeyCode2));
    else if (tag == "<logo_fatorx>") ConfigLogo.FatorX = std::uint8_t(numero(ConfigLogo.FatorX));
    else if (tag == "<logo_fatory>") ConfigLogo.FatorY = std::uint8_t(numero(ConfigLogo.FatorY));
    else return conteudo;
    return {};
}

std::string TFiscPosPrinter::TraduzirImagem(const std::string& conteudo) {
    TFiscPosPrinterClass& s = *FPosPrinterClass;
    std::string t = fiscstr::Trim(conteudo);
    if (t.empty()) return {};
    int w = 0, h = 0;
    std::string raster;
    // ASCII art is tried first, so content made only of 0s and 1s, which is also valid Base64, is
    // always read as art. Art with an empty raster or a zero dimension prints nothing.
    if (AsciiArtParaRaster(t, w, h, raster))
        return raster.empty() || w == 0 || h == 0 ? std::string() : s.ComandoImprimirImagemRasterStr(raster, w, h);
    if (const auto imagem = LerBase64(t)) return s.ComandoImprimirImagemStream(*imagem);
    // Content that is neither art nor Base64 is taken as a file path.
    return s.ComandoImprimirImagemArquivo(t);
}

std::string TFiscPosPrinter::AjustarCodBarras(const std::string& ABarCode, const std::string& ABarCodeTag) const {
    // The tag is lowered, so the comparisons below also match upper-case tags.
    std::string tag = fiscstr::Lower(ABarCodeTag);
    // Keeps only the digits, cuts them to n, then pads them with zeros to exactly n. The lengths
    // used match the data digits named in the help texts, not counting the check digit: 11 for
    // UPCA, 12 for EAN13, 7 for EAN8.
    auto digitosCom = [&](size_t n) {
        std::string d = fiscstr::ApenasNumeros(ABarCode);
        if (d.size() > n) d.resize(n);
        return fiscstr::PoeZeros(d, n);
    };
    std::string r;
    if (tag == "<upca>") r = digitosCom(11);
    else if (tag == "<ean13>") r = digitosCom(12);
    else if (tag == "<ean8>") r = digitosCom(7);
    else if (tag == "<upce>" || tag == "<code128c>" || tag == "<std>" || tag == "<code11>" || tag == "<msi>")
        r = fiscstr::ApenasNumeros(ABarCode);
    else if (tag == "<inter>") {
        r = fiscstr::ApenasNumeros(ABarCode);
        // Interleaved 2 of 5 needs an even length, so "123" becomes "0123".
        if (r.size() % 2) r = "0" + r;
    } else if (tag == "<code39>") r = Filtrar(ABarCode, " $%*+-./" + Digitos + Maiusculas);
    else if (tag == "<code93>") {
        // Code93 keeps only 7-bit ASCII characters.
        for (char c : ABarCode)
            if (static_cast<unsigned char>(c) <= 0x7F) r += c;
    } else if (tag == "<codabar>") r = Filtrar(ABarCode, "$+-./:" + Digitos + "ABCDabcd");
    else r = ABarCode;
    // Every result is cut to at most 255 characters.
    return r.substr(0, 255);
}

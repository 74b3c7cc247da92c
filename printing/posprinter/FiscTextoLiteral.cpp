/*
 * Builds the literal form of outside text by swapping angle brackets for guillemets and dropping
 * control characters, optionally wrapped in the ignore-tags block.
 */
#include "printing/posprinter/FiscTextoLiteral.h"

#include "platform/Utf8.h"

std::string TextoSemTags(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : utf8::SemControles(texto)) {
        if (c == '<') r += "\u00AB";
        else if (c == '>') r += "\u00BB";
        else r += c;
    }
    return r;
}

std::string BlocoLiteral(std::string_view texto) {
    return "<ignorar_tags>" + TextoSemTags(texto) + "</ignorar_tags>";
}

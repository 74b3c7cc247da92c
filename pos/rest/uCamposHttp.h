#pragma once
// The named values of an HTTP request: its query string and, by the body's
// content type, the fields of a URL-encoded or multipart/form-data form. Each
// name and value is decoded once (percent escapes, and "+" for a blank in the
// URL-encoded forms); the first of a repeated name counts, query first.
// Names and values are kept like the request bodies (TAlocadorMapeado): a
// field of megabytes, once dropped, goes back to the system.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "pos/rest/uAlocadorMapeado.h"

class TCamposHttp {
public:
    using TTexto = std::basic_string<char, std::char_traits<char>, TAlocadorMapeado<char>>;
    using TCampos = std::map<TTexto, TTexto, std::less<>>;

    // Raises Exception when a multipart body is malformed.
    static TCampos Le(std::string_view consulta, std::string_view tipo, std::string_view corpo);

    // Percent escapes decoded ("+" as a blank when `maisEhEspaco`); an escape
    // that is not two hex digits stays as it is.
    static std::string Decodifica(std::string_view texto, bool maisEhEspaco);

private:
    static void LeUrl(std::string_view texto, TCampos& campos);
    static void LeMultipart(std::string_view tipo, std::string_view corpo, TCampos& campos);
};

// The fields of a request: query string, URL-encoded and multipart forms.
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "pos/rest/uCamposHttp.h"

namespace {

using TCampos = TCamposHttp::TCampos;

// The query string alone decodes "+" and "%20" to spaces, gives a key with no "=" an empty value,
// drops a pair whose key is empty, and keeps a bad escape such as "%zz%4" as written. An
// urlencoded body adds its fields, but the query's "q" wins over the body's. A text/plain body
// adds nothing. Multipart values stay undecoded.
TEST(CamposHttp, ConsultaEFormularios) {
    // The preamble before the first boundary is skipped. The header name matches in any case, and
    // the name may follow filename or be unquoted. A value ends before the CRLF that precedes the
    // next boundary.
    const std::string multipart =
        "preambulo\r\n--XyZ\r\nContent-Disposition: form-data; name=\"sql\"\r\nContent-Type: text/plain\r\n\r\n"
        "a+b%41\r\nlinha 2\r\n--XyZ\r\ncontent-disposition: form-data; filename=\"f.txt\"; name=arquivo\r\n\r\n"
        "conteudo\r\n--XyZ\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\nsegundo\r\n--XyZ--\r\n";
    const struct {
        std::string consulta, tipo, corpo;
        TCampos esperado;
    } casos[] = {
        {"a=1&b=x+y%20z&c&=v&d=%zz%4", "", "", {{"a", "1"}, {"b", "x y z"}, {"c", ""}, {"d", "%zz%4"}}},
        {"q=1", "application/x-www-form-urlencoded; charset=UTF-8", "q=2&sql=50%25+%2B", {{"q", "1"}, {"sql", "50% +"}}},
        {"", "text/plain", "a=1", {}},
        {"q=1", "multipart/form-data; boundary=\"XyZ\"", multipart,
         {{"q", "1"}, {"sql", "a+b%41\r\nlinha 2"}, {"arquivo", "conteudo"}}},
    };
    for (const auto& c : casos) EXPECT_EQ(TCamposHttp::Le(c.consulta, c.tipo, c.corpo), c.esperado) << c.consulta;
}

// A ";" inside a quoted parameter belongs to its value, for the boundary and
// for a field's name; a backslash in quotes takes the next character.
TEST(CamposHttp, PontoEVirgulaEntreAspasEhDoValor) {
    const std::string corpo =
        "--a;b\r\nContent-Disposition: form-data; name=\"x;y\"\r\n\r\num\r\n"
        "--a;b\r\nContent-Disposition: form-data; name=\"c\\\"d;e\"; filename=\"f;g.txt\"\r\n\r\ndois\r\n"
        "--a;b\r\nContent-Disposition: form-data; filename=\"name=z;\"; name=w\r\n\r\ntres\r\n--a;b--\r\n";
    // The third type puts a quoted "boundary=y" inside another parameter, which must not be taken
    // as the boundary.
    for (const char* tipo : {"multipart/form-data; boundary=\"a;b\"", "multipart/form-data; boundary=\"a;b\"; charset=utf-8",
                             "multipart/form-data;charset=\"x;boundary=y\";boundary=\"a;b\""})
        EXPECT_EQ(TCamposHttp::Le("", tipo, corpo), (TCampos{{"x;y", "um"}, {"c\"d;e", "dois"}, {"w", "tres"}})) << tipo;
}

TEST(CamposHttp, MultipartMalformadoERecusado) {
    // Each is refused: a body with no boundary line, a part never closed, headers with no blank
    // line, and a boundary run on into other characters.
    const char* const corpos[] = {
        "sem fronteira",
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nsem fim",
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"",
        "--XyZx",
    };
    for (const char* corpo : corpos)
        EXPECT_THROW(TCamposHttp::Le("", "multipart/form-data; boundary=XyZ", corpo), Exception) << corpo;
    // A multipart type with no boundary parameter is refused too.
    EXPECT_THROW(TCamposHttp::Le("", "multipart/form-data", "--\r\n"), Exception);
}

TEST(CamposHttp, CaminhoNaoTrocaMaisPorEspaco) {
    // With false, "+" stays literal while "%2e" still decodes to ".".
    EXPECT_EQ(TCamposHttp::Decodifica("/eventos/%2e%2e/a+b", false), "/eventos/../a+b");
}

} // namespace

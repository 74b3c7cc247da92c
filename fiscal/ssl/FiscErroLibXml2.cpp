#include "fiscal/ssl/FiscErroLibXml2.h"

#include <libxml/xmlerror.h>

#include "fiscal/base/FiscStrUtil.h"

std::string ComErroLibXml2(const std::string& mensagem) {
    const xmlError* e = xmlGetLastError();
    if (!e || e->code == XML_ERR_OK) return mensagem;
    std::string r = mensagem + " --> " + std::to_string(e->code);
    if (e->message) r += " - " + fiscstr::Trim(e->message);
    return r;
}

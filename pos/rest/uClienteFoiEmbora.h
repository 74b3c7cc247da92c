#pragma once
// Raised by a handler of TServidorHttp that, about to store what its request
// asked, found its client gone (TRequisicaoHttp::ClienteEspera): nothing is
// stored, the request gets no reply and its connection closes. It is not a
// std::exception, so the handlers' own refusals, which answer those with a
// text, let it through to the server.
class EClienteFoiEmbora {};

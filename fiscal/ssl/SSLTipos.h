#pragma once
// Enumerations of the certificate, signing and HTTPS layer. Ordinals are the
// stored values of the settings.
#include <cstdint>
#include <string>

#include "fiscal/xml/SSLDgst.h"

// The library bundle of the settings; libWinCrypt selects our OpenSSL,
// libcurl and libxml2 back-ends.
enum TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomIndy, libWinCrypt, libCustom };
// cryWinCrypt selects the OpenSSL certificate and digest back-end.
enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
// httpWinHttp selects the libcurl transport.
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
// A1: key in software; A3: key on a token or smart card, reached through PKCS#11.
enum TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };
enum TSSLHashOutput { outHexa, outBase64, outBinary };
enum TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };

// The value's name as written in the code ("dgstSHA256", "LT_SSLv3").
std::string DgstToStr(TSSLDgst dgst);
std::string SSLTypeToStr(TSSLType tipo);
// The protocol's name as a person reads it ("SSL 3.0", "TLS 1.2"); LT_all
// (the library's choice) reads "Automático (TLS 1.2 ou mais novo)".
std::string SSLTypeNome(TSSLType tipo);
// SSL 2.0, SSL 3.0 and SSH are not spoken: a request set to them is refused.
bool ProtocoloRecusado(TSSLType tipo);

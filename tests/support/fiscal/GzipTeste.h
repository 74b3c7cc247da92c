#pragma once
// Packed bytes: gzip, as the tax authority packs the documents it
// distributes and as a balancer packs an answer ("Content-Encoding: gzip"),
// and zlib's deflate, as HTTP's "Content-Encoding: deflate" packs it.
#include <string>

std::string Gzip(const std::string& bytes);
std::string Deflate(const std::string& bytes);

#pragma once
// Gzip-packed bytes, as the tax authority packs the documents it distributes.
#include <string>

std::string Gzip(const std::string& bytes);

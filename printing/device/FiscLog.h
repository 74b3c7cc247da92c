#pragma once
// What the printing layer writes into its log files: bytes made readable and
// the time stamp, and the appending itself.
#include <cstdio>
#include <string>
#include <string_view>

// Bytes 32..126 as they are, the usual control bytes by name ("[ESC]"),
// every other byte as its decimal value in brackets ("[200]").
std::string BytesLegiveis(std::string_view bytes);

// The local time now as "dd/mm hh:nn:ss:zzz", or "dd/mm/yy hh:nn:ss:zzz" with the year.
std::string DataHoraLog(bool comAno = false);

// A log file kept open between lines, reopened when its name changes. The
// file is created when missing (its folder is not); any error while writing
// is ignored, as a log must never stop the printing.
class TFiscArquivoLog {
public:
    TFiscArquivoLog() = default;
    TFiscArquivoLog(const TFiscArquivoLog&) = delete;
    TFiscArquivoLog& operator=(const TFiscArquivoLog&) = delete;
    ~TFiscArquivoLog();

    // Appends the line followed by CR LF.
    void Anexar(const std::string& arquivo, std::string_view linha);

private:
    void Fechar();
    std::string nome_;
    std::FILE* f_ = nullptr;
};

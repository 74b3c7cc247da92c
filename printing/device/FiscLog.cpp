/*
 * Helpers for the printing layer's logs: raw bytes turned into readable text, the local time
 * stamp, and appending lines to a file that stays open between calls. TFiscArquivoLog keeps one
 * FILE and the name it was opened with; a line for another name closes it and opens that one, and
 * a failed open drops the line.
 */
#include "printing/device/FiscLog.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/ArquivoPrivado.h"
#include "platform/DateTime.h"


std::string BytesLegiveis(std::string_view bytes) {
    static const char* const nomes[32] = {"NUL", "SOH", "STX", "ETX", nullptr, "ENQ", "ACK", nullptr,
                                          "BS",  "TAB", "LF",  nullptr, "FF", "CR",  nullptr, nullptr,
                                          nullptr, "WAK", nullptr, nullptr, nullptr, "NAK", nullptr, nullptr,
                                          nullptr, nullptr, nullptr, "ESC", "FS", "GS", nullptr, nullptr};
    std::string r;
    // Reserves a quarter more room for bracketed names; longer output simply grows the string.
    r.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char c : bytes) {
        if (c >= 32 && c <= 126)
            r += char(c);
        else if (c < 32 && nomes[c])
            (r += '[') += nomes[c], r += ']';
        else
            r += "[" + std::to_string(c) + "]";
    }
    return r;
}

std::string DataHoraLog(bool comAno) {
    TDateParts p = DecodeDateTime(Now());
    char buf[40];
    if (comAno)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d:%03d", p.day, p.month, p.year % 100, p.hour,
                      p.minute, p.second, p.msec);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d:%02d:%03d", p.day, p.month, p.hour, p.minute, p.second,
                      p.msec);
    return buf;
}

TFiscArquivoLog::~TFiscArquivoLog() { Fechar(); }

void TFiscArquivoLog::Fechar() {
    // The name is cleared too, so the next Anexar opens the file again even when the name is the
    // same.
    if (f_) std::fclose(f_);
    f_ = nullptr;
    nome_.clear();
}

void TFiscArquivoLog::Anexar(const std::string& arquivo, std::string_view linha) {
    if (arquivo.empty()) return;
    // Reopens when the name changed or the previous open failed, so a failed open is tried again
    // on each line.
    if (arquivo != nome_ || !f_) {
        Fechar();
        const int fd = AbrirPrivado(arquivo, O_WRONLY | O_APPEND);
        f_ = fd < 0 ? nullptr : ::fdopen(fd, "ab");
        if (!f_) {
            // When fdopen fails the descriptor is closed here so it is not leaked, and the line is
            // dropped.
            if (fd >= 0) ::close(fd);
            return;
        }
        nome_ = arquivo;
    }
    std::fwrite(linha.data(), 1, linha.size(), f_);
    std::fwrite("\r\n", 1, 2, f_);
    // Flushed after each line so the file holds every line written so far even if the program
    // stops without closing it.
    std::fflush(f_);
}

#pragma once
// The responsible technician's code (CSRT) and its identifier.
#include <string>

#include "platform/IniFile.h"

class TRespTecConf {
public:
    int IdCSRT = 0;
    std::string CSRT;

    void Assign(const TRespTecConf& origem) { *this = origem; }
    // The CSRT is a secret: only its identifier is written and read.
    void GravarIni(TIniFile& ini, const std::string& sessao) const {
        if (!sessao.empty()) ini.WriteInteger(sessao, "IdCSRT", IdCSRT);
    }
    void LerIni(const TIniFile& ini, const std::string& sessao) {
        if (!sessao.empty()) IdCSRT = ini.ReadInteger(sessao, "IdCSRT", IdCSRT);
    }
};

#pragma once
// Where fiscal date-times take their UTC offset from: the machine's time zone,
// the issuing state's rule (with the old daylight-saving seasons) or a fixed
// offset typed by the user.
#include <string>

enum class TTimeZoneModoDeteccao { tzSistema, tzPorUF, tzManual };

class TTimeZoneConf {
public:
    TTimeZoneModoDeteccao ModoDeteccao() const { return FModoDeteccao; }
    // Any mode but tzManual clears TimeZoneStr; tzManual with no offset yet takes
    // the machine's.
    void ModoDeteccao(TTimeZoneModoDeteccao modo);

    const std::string& TimeZoneStr() const { return FTimeZoneStr; }
    // Kept only in tzManual; blank takes the machine's offset; otherwise it must
    // read ±hh:mm with hours -11..+14 and minutes 0..59 (Exception otherwise).
    void TimeZoneStr(const std::string& valor);

    void Assign(const TTimeZoneConf& origem);
    bool operator==(const TTimeZoneConf&) const = default;

private:
    TTimeZoneModoDeteccao FModoDeteccao = TTimeZoneModoDeteccao::tzSistema;
    std::string FTimeZoneStr;
};

// The one shared setting behind every offset look-up (main thread only).
TTimeZoneConf& ObterTimeZoneConf();

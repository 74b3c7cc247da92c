#pragma once
// Sets the process time zone (TZ) for the life of the object and restores the
// previous setting afterwards.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const std::string& tz) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", tz.c_str(), 1);
        tzset();
    }
    ~TimeZoneGuard() {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    std::optional<std::string> previous_;
};

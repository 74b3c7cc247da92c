#pragma once
// One running copy per program folder: an exclusive flock on a lock file.
// The lock belongs to the open file, so it ends with this object or with the
// process, however the process ends; the file itself stays in place.
#include <string>

class SingleInstance {
public:
    explicit SingleInstance(std::string lockFile);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object holds the lock (now or already); false when
    // another process holds it. Raises Exception when the file cannot be opened.
    bool Acquire();
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    std::string lockFile_;
    int fd_ = -1;
};

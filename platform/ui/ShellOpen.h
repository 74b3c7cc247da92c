#pragma once
// Opening a file or a web address with the desktop's default program.
// The opener can be replaced (tests record what would be opened).
#include <functional>
#include <string>

using ShellOpenHandler = std::function<bool(const std::string& target)>;

// A path (absolute, or relative to the current folder) or an address with
// a scheme ("https://...", "mailto:..."). True when the desktop took it;
// false without a QGuiApplication.
bool ShellOpen(const std::string& target);

// Replaces the opener and returns the previous one (empty when it was the
// desktop's); an empty handler puts the desktop's back. Main thread only.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

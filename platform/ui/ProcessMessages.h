#pragma once
// Lets the application handle its pending events (painting, timers) in the
// middle of long work on the main thread. Keyboard and mouse input is
// dropped meanwhile when the InputLock is on. Does nothing without a
// Qt application.
#include <chrono>

void ProcessMessages();

// Waits for `duration`, handling pending events meanwhile so the windows paint.
void ProcessMessagesFor(std::chrono::milliseconds duration);

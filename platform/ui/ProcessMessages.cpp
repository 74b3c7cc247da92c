/*
 * Runs pending Qt events once, or in passes until a deadline.
 */
#include "platform/ui/ProcessMessages.h"

#include <QCoreApplication>

#include <thread>

void ProcessMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void ProcessMessagesFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        ProcessMessages();
        // Sleeping between passes avoids a busy loop; the wait may overshoot by one pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

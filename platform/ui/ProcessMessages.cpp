#include "platform/ui/ProcessMessages.h"

#include <QCoreApplication>

void ProcessMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

#include "platform/ui/TerminationSignal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

// SIGTERM, even while a modal dialog runs its own loop, ends the main loop
// with success; nothing of the handler's default action (the process goes on).
TEST(TerminationSignal, SigtermLeavesEveryEventLoop) {
    ExitOnTerminationSignal();
    QDialog aberto;
    bool dialogoSaiu = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [] { ::kill(::getpid(), SIGTERM); });
        aberto.exec();
        dialogoSaiu = true;
    });
    QTimer socorro;  // a loop nobody left ends the test as a failure
    socorro.setSingleShot(true);
    QObject::connect(&socorro, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    socorro.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(dialogoSaiu);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    aberto.hide();
}

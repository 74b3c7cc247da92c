/*
 * Tests a nesting lock on user input by sending key and mouse events straight to a shown line edit
 * and push button, then checking what reached them: typed text in the edit, clicks in a counter.
 * Lock and Unlock nest, and an extra Unlock leaves no debt; Guard holds the lock for its scope,
 * including when an exception leaves it. A modal dialog shown after locking still takes input,
 * while one already open stays locked. Timers, painting and changes made by code go on under the
 * lock.
 */
#include "platform/ui/InputLock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "platform/ui/ProcessMessages.h"
#include "ModalDriver.h"

namespace {

class InputLockTest : public ::testing::Test {
protected:
    // Counting each clicked signal shows whether a synthetic click got past the lock.
    void SetUp() override {
        edit_.show();
        button_.show();
        QObject::connect(&button_, &QPushButton::clicked, [this] { ++clicks_; });
    }
    // The lock nests, so this unlocks until it is free; without it, a test failing between Lock
    // and Unlock would lock out every later test.
    void TearDown() override {
        while (InputLock::IsLocked()) InputLock::Unlock();
    }
    void Type(const QString& text) {
        // The edit inserts the event's text, not the key's letter, so Type("b") appends "b"
        // whenever input is let through.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(&edit_, &press);
    }
    void Click() {
        QPointF at(button_.width() / 2.0, button_.height() / 2.0);
        QPointF global = button_.mapToGlobal(at);
        // QPushButton emits clicked only for a press followed by a release over it; a lone press
        // would never count.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button_, &press);
        QApplication::sendEvent(&button_, &release);
    }

    QLineEdit edit_;
    QPushButton button_{"Fechar"};
    int clicks_ = 0;
};

TEST_F(InputLockTest, SwallowsKeysAndClicksUntilLastUnlock) {
    Type("a");
    Click();
    ASSERT_EQ(edit_.text(), "a");
    ASSERT_EQ(clicks_, 1);

    // Two Locks need two Unlocks: after the first Unlock the lock still holds, so "c" and the
    // second click are swallowed as well.
    InputLock::Lock();
    InputLock::Lock();
    Type("b");
    Click();
    InputLock::Unlock();
    EXPECT_TRUE(InputLock::IsLocked());
    Type("c");
    Click();
    EXPECT_EQ(edit_.text(), "a");
    EXPECT_EQ(clicks_, 1);

    InputLock::Unlock();
    InputLock::Unlock();  // one too many changes nothing
    EXPECT_FALSE(InputLock::IsLocked());
    Type("d");
    Click();
    EXPECT_EQ(edit_.text(), "ad");
    EXPECT_EQ(clicks_, 2);

    InputLock::Lock();  // the extra unlock did not leave a debt
    EXPECT_TRUE(InputLock::IsLocked());
    InputLock::Unlock();
    EXPECT_FALSE(InputLock::IsLocked());
}

// A modal dialog shown after locking belongs to the locked work: its field takes "s" while edit_
// beneath it still refuses "x".
TEST_F(InputLockTest, ADialogOpenedByTheLockedWorkCanBeAnswered) {
    InputLock::Guard trava;
    QDialog aviso;
    QLineEdit resposta(&aviso);
    aviso.setModal(true);
    aviso.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &aviso);
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "s");
    QApplication::sendEvent(&resposta, &tecla);
    EXPECT_EQ(resposta.text(), "s");
    Type("x");  // the windows under the work stay locked
    EXPECT_EQ(edit_.text(), "");
    aviso.hide();
}

// This is the reverse order: a form already open before the Guard is locked like any other window,
// so "s" never reaches its field.
TEST_F(InputLockTest, ADialogAlreadyOpenWhenLockedStaysLocked) {
    QDialog formulario;
    QLineEdit campo(&formulario);
    formulario.setModal(true);
    formulario.show();
    {
        InputLock::Guard trava;
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "s");
        QApplication::sendEvent(&campo, &tecla);
        EXPECT_EQ(campo.text(), "");
    }
    formulario.hide();
}

// On a real display keys reach the native window before the dialog, and a
// dialog's own accept or reject closes it with a spontaneous close event.
TEST_F(InputLockTest, ADialogOfTheWorkAnswersKeysSentToItsWindowAndCloses) {
    InputLock::Guard trava;
    QDialog aviso;
    QPushButton ok("OK", &aviso);
    ok.setDefault(true);
    QObject::connect(&ok, &QPushButton::clicked, &aviso, &QDialog::accept);
    bool preso = false;
    QTimer socorro;  // hides a dialog that did not answer, so the test ends
    socorro.setSingleShot(true);
    QObject::connect(&socorro, &QTimer::timeout, [&] { preso = true; aviso.hide(); });
    socorro.start(3000);
    // Enter goes to the native window, and the default OK button answers it; exec returns Accepted
    // only if accept ran before the rescue timer fired.
    WhenModalShown<QDialog>([](QDialog* d) { QTest::keyClick(d->windowHandle(), Qt::Key_Return); });
    EXPECT_EQ(aviso.exec(), QDialog::Accepted);
    EXPECT_FALSE(preso);
    EXPECT_FALSE(aviso.isVisible());
}

TEST_F(InputLockTest, AFormOpenWhenLockedClosesItselfWhileLocked) {
    QDialog formulario;
    bool preso = false;
    QTimer socorro;
    socorro.setSingleShot(true);
    QObject::connect(&socorro, &QTimer::timeout, [&] { preso = true; formulario.hide(); });
    socorro.start(3000);
    // The form's own work locks while it is shown: the user's Escape is swallowed and the form
    // stays visible, yet accept from code still closes it.
    WhenModalShown<QDialog>([](QDialog* d) {
        InputLock::Guard trava;  // its own work locks, then it closes
        QTest::keyClick(d->windowHandle(), Qt::Key_Escape);  // the user is locked out
        EXPECT_TRUE(d->isVisible());
        d->accept();
    });
    EXPECT_EQ(formulario.exec(), QDialog::Accepted);
    EXPECT_FALSE(preso);
}

TEST_F(InputLockTest, GuardUnlocksOnEveryWayOut) {
    try {
        InputLock::Guard guard;
        // "x" is swallowed while the Guard holds, so once the exception has unwound it the edit
        // holds only "y".
        Type("x");
        throw std::runtime_error("falha");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(InputLock::IsLocked());
    Type("y");
    EXPECT_EQ(edit_.text(), "y");
}

TEST_F(InputLockTest, TimersAndPaintingGoOnWhileLocked) {
    InputLock::Guard guard;
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    // Up to 100 rounds give the zero-delay timer its chance to fire; the lock must not stall the
    // event loop itself.
    for (int i = 0; i < 100 && !fired; ++i) ProcessMessages();
    EXPECT_TRUE(fired);
    edit_.setText("programático");  // only user input is locked out
    EXPECT_EQ(edit_.text(), "programático");
}

} // namespace

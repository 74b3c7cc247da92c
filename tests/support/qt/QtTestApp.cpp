// One QApplication for the whole test program, on the offscreen platform
// unless the environment names another, with the database waiter the
// program installs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <memory>

#include "platform/ui/EsperaBanco.h"

namespace {

class QtTestApp : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        espera_ = std::make_unique<TEsperaBanco>();
    }
    void TearDown() override {
        espera_.reset();
        app_.reset();
    }

private:
    int argc_ = 1;
    char name_[32] = "testes-pdv";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<TEsperaBanco> espera_;
};

// An action a test left waiting for a modal dialog that never came (see
// tests/platform/ui/ModalDriver.h) must not act on the next test's dialog
// with the finished test's fixture: it is dropped when its test ends.
class ModalActionsOfOneTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!qApp) return;
        for (QTimer* t : qApp->findChildren<QTimer*>("WhenModalShown", Qt::FindDirectChildrenOnly)) delete t;
    }
};

// gtest takes ownership of the environment and of the listener.
[[maybe_unused]] const auto* const kQtTestApp = ::testing::AddGlobalTestEnvironment(new QtTestApp);
[[maybe_unused]] const bool kModalActions = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalActionsOfOneTest);
    return true;
}();

} // namespace

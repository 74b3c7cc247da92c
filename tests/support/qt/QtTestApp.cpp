// One QApplication for the whole test program, on the offscreen platform
// unless the environment names another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <memory>

namespace {

class QtTestApp : public ::testing::Environment {
public:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = "testes-pdv";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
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

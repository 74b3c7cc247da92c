// One QApplication for the whole test program, on the offscreen platform
// unless the environment names another.
#include <gtest/gtest.h>

#include <QApplication>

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

// gtest takes ownership of the environment.
[[maybe_unused]] const auto* const kQtTestApp = ::testing::AddGlobalTestEnvironment(new QtTestApp);

} // namespace

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

// The application must go before the program's static objects do, or Qt's own globals
// are gone when it is destroyed: a test environment ends it after the last test.
class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application.reset(); }

    std::unique_ptr<QApplication> application;

private:
    int argc_ = 1;
    char name_[17] = "ecosim_app_tests";
    char* argv_[2] = {name_, nullptr};
};

QtEnvironment* const environment = static_cast<QtEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new QtEnvironment));

}  // namespace

QApplication& TestApplication() { return *environment->application; }

}  // namespace ecosim::test

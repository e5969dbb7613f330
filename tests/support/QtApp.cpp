// For test programs whose code waits through the event loop: they run under a
// QCoreApplication on the main thread. Add ${LT_QT_TEST_APP} to the program's sources.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <memory>

namespace {

class QtAppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "lt-test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] testing::Environment* const kQtApp =
    testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace

// For test programs that draw text or make widgets: they run under a QApplication on the main
// thread. Add ${LT_QT_WIDGETS_TEST_APP} to the program's sources.
#include <gtest/gtest.h>
#include <QApplication>

#include <memory>

namespace {

class QtWidgetsAppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "lt-test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const kQtApp =
    testing::AddGlobalTestEnvironment(new QtWidgetsAppEnvironment);

}  // namespace

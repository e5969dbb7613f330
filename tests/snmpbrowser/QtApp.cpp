// The requests wait through the event loop; every test program here runs under a
// QCoreApplication on the main thread.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <memory>

namespace {

class QtAppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "snmp-test";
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

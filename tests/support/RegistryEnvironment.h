#pragma once
// One registry in a temporary folder for the whole test program: a control library's own copy
// of the registry layer opens the file on first use and keeps it, so the folder stays put
// until the program ends. Include in one file of the program and link platform_registry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

class RegistryEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    setenv("ZENVOLTA_REGISTRY_DIR", dir_->path().c_str(), 1);
    reg::CloseRegistry();
  }
  void TearDown() override {
    reg::CloseRegistry();
    dir_.reset();
  }

 private:
  std::unique_ptr<TempDir> dir_;
};

[[maybe_unused]] inline const testing::Environment* const kRegistryEnvironment =
    testing::AddGlobalTestEnvironment(new RegistryEnvironment);

}  // namespace testsupport

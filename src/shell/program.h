#pragma once
#include "platform/platform.h"
namespace shell {
class Program {
 public:
  explicit Program(platform::Platform& platform) : platform_(platform) {}
  int run();
 private:
  platform::Platform& platform_;
};
}  // namespace shell

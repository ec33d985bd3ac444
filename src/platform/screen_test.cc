#include "platform/screen.h"

#include <gtest/gtest.h>

#include "platform/testing/test_platform.h"

namespace platform {
namespace {

TEST(ScreenTest, Placeholder) { SUCCEED(); }

}  // namespace
}  // namespace platform

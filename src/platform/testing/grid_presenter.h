// A presenter that keeps the last image it was shown, for assertions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/presenter.h"

namespace platform::testing {

class GridPresenter final : public Presenter {
 public:
  explicit GridPresenter(bool monochrome = false, std::uint8_t initialAttribute = 0x07)
      : monochrome_(monochrome), initialAttribute_(initialAttribute) {}

  bool monochrome() const override { return monochrome_; }
  std::uint8_t initialAttribute() const override { return initialAttribute_; }
  void present(const ScreenImage& image) override {
    shown_ = image;
    ++presentCount_;
    if (onPresent) onPresent(image);
  }
  void bell() override { ++bells_; }

  const ScreenImage& shown() const { return shown_; }
  int presentCount() const { return presentCount_; }
  int bells() const { return bells_; }

  // Called with every image presented, for tests that look at a screen the
  // program shows only while it waits.
  std::function<void(const ScreenImage&)> onPresent;

 private:
  bool monochrome_;
  std::uint8_t initialAttribute_;
  ScreenImage shown_;
  int presentCount_ = 0;
  int bells_ = 0;
};

}  // namespace platform::testing

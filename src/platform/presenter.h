// Shows the program's screen image to the user.
#pragma once

#include "platform/cell_grid.h"

namespace platform {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // True when the display shows no colours; start-up then treats it as a
  // monochrome display adapter.
  virtual bool monochrome() const = 0;

  // The attribute ordinary text has on the display before the program draws
  // anything (the cell under the cursor at start-up).
  virtual std::uint8_t initialAttribute() const = 0;

  // Makes the display show image. Called whenever the program waits (for a
  // key, for a key test, in a delay); only what changed needs sending.
  virtual void present(const ScreenImage& image) = 0;

  // Sounds the bell.
  virtual void bell() = 0;
};

}  // namespace platform

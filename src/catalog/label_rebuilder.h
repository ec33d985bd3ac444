// What the disk reader and the sequence form need of the label composer,
// which lives above them: handed over after both exist.
#pragma once

namespace catalog {

class LabelRebuilder {
 public:
  virtual ~LabelRebuilder() = default;
  // Frees every page of the current label with its comments and shows no
  // page, so the next composition has nothing to carry over.
  virtual void discardLabel() = 0;
  // Builds the label anew from the catalogue and the settings.
  virtual void composeLabel() = 0;
};

}  // namespace catalog

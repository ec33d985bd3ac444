#include "label/label_model.h"

namespace label {

// Header templates, each exactly the width of its label.
const std::array<LabelLayout, 2> labelLayouts = {{
    {.screenTop = 8,
     .screenColumn = 9,
     .lines = 10,
     .width = 64,
     .feedBefore = 0,
     .feedAfter = 2,
     .volumeAt = {1, 15},
     .dateAt = {1, 35},
     .usedAt = {2, 13},
     .freeAt = {2, 36},
     .filesAt = {1, 57},
     .headerLines = 2,
     .templates = {"VOLUME LABEL:               DATE:                FILES:         ",
                   "BYTES USED:            BYTES FREE:                              ",
                   "                                                                "}},
    {.screenTop = 6,
     .screenColumn = 21,
     .lines = 16,
     .width = 39,
     .feedBefore = 5,
     .feedAfter = 3,
     .volumeAt = {1, 15},
     .dateAt = {1, 27},
     .usedAt = {2, 13},
     .freeAt = {2, 30},
     .filesAt = {3, 8},
     .headerLines = 3,
     .templates = {"VOLUME LABEL:                          ",
                   "BYTES USED:            FREE:           ",
                   "FILES:                                 "}},
}};

const LabelLayout& layoutFor(settings::LabelSize size) {
  // Any size other than ThreeHalfInch gets the first, 64-column layout. The reference stays valid
  // for the whole run.
  return labelLayouts[size == settings::LabelSize::ThreeHalfInch ? 1 : 0];
}

}  // namespace label

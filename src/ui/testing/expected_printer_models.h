// The printer models as the model table numbers them: the name the printer
// pick list shows and the built-in code set (0..13) behind it. Model 1,
// "<CONFIGURE>", has the user's own codes instead. Tests take names and
// sets from here, not from the program's tables, so two names swapped there
// show. Header-only and free of GoogleTest.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ui::testing {

inline constexpr int kCustomCodes = -1;

struct ExpectedPrinterModel {
  std::string_view name;
  int codeSet;  // kCustomCodes for model 1
};

// Models 1..18 in order (entry k - 1 is model k).
inline constexpr std::array<ExpectedPrinterModel, 18> expectedPrinterModels = {{
    {"<CONFIGURE>", kCustomCodes},
    {"Apple Imagewriter", 0},
    {"C.Itoh Prowriter 8510", 1},
    {"Dataproducts 8050", 2},
    {"Diablo 635 Daisywheel", 3},
    {"Epson EX,FX,JX,LX,RX", 4},
    {"Epson MX", 5},
    {"Epson LQ", 6},
    {"IBM Graphics", 7},
    {"IBM Proprinter", 7},
    {"IDS Prism", 2},
    {"NEC P5, P6, P7", 8},
    {"NEC 8023", 9},
    {"Okidata 84, 92, 93", 10},
    {"Okidata 182, 192", 11},
    {"Panasonics", 4},
    {"Tandy DMP", 12},
    {"Toshiba P321, P351", 13},
}};

// The model in force when no defaults file says otherwise: "IBM Proprinter".
inline constexpr int kExpectedStandardModel = 10;

constexpr const ExpectedPrinterModel& expectedPrinterModel(int k) {
  return expectedPrinterModels.at(static_cast<std::size_t>(k - 1));
}

}  // namespace ui::testing

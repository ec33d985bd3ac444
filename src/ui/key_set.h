// A set of key codes that ends an input loop.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace ui {

// A pair of 256-member sets: element 0 holds extended keys by scan code,
// element 1 ordinary characters by character code. A key code is a member
// when its low byte is in the set its high byte chooses; codes whose high
// byte is above 1 belong to neither and are never members.
class KeySet {
 public:
  constexpr KeySet() = default;
  constexpr KeySet(std::initializer_list<std::uint16_t> keyCodes) {
    for (std::uint16_t code : keyCodes) add(code);
  }

  constexpr KeySet& add(std::uint16_t keyCode) {
    if (keyCode < 512) words_[keyCode / 64] |= bit(keyCode);
    return *this;
  }
  // Adds every code from first to last inclusive.
  constexpr KeySet& addRange(std::uint16_t first, std::uint16_t last) {
    for (unsigned code = first; code <= last && code < 512; ++code) add(static_cast<std::uint16_t>(code));
    return *this;
  }

  constexpr bool contains(std::uint16_t keyCode) const {
    return keyCode < 512 && (words_[keyCode / 64] & bit(keyCode)) != 0;
  }

  constexpr KeySet operator|(const KeySet& other) const {
    KeySet both = *this;
    for (std::size_t i = 0; i < words_.size(); ++i) both.words_[i] |= other.words_[i];
    return both;
  }

  friend constexpr bool operator==(const KeySet&, const KeySet&) = default;

 private:
  static constexpr std::uint64_t bit(std::uint16_t keyCode) { return std::uint64_t{1} << (keyCode % 64); }

  // Bits 0..255 the extended set, 256..511 the ordinary set: the code itself
  // indexes the bit, which is the same as the high byte choosing the set.
  std::array<std::uint64_t, 8> words_{};
};

}  // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace homofon {

// Draws from the operating system's cryptographic generator. A secret key must
// not come from the cipher's own generator, whose every draw is known in
// advance.
class SystemRandom {
 public:
  SystemRandom() = default;
  SystemRandom(const SystemRandom&) = delete;
  SystemRandom& operator=(const SystemRandom&) = delete;
  // Unused random bytes say something about the key just made.
  ~SystemRandom();

  // A whole number from 0 to bound - 1, each with exactly equal chance.
  // Throws std::system_error when the generator cannot be read.
  std::uint32_t Below(std::uint32_t bound);

 private:
  std::uint32_t Next();

  std::array<std::uint8_t, 256> buffer_{};
  std::size_t used_ = buffer_.size();
};

}  // namespace homofon

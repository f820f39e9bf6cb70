#pragma once

#include <cstdint>

namespace homofon {

// The encoder's pseudo-random generator. It is never seeded: every run starts
// from the same state, so the first encode after a start is always the same,
// and the algorithm is our own, so it is the same on every platform and
// standard library. SplitMix64 with a fixed starting state.
class Draw {
 public:
  // A whole number from 0 to bound - 1, each with equal chance.
  std::uint32_t Below(std::uint32_t bound);

 private:
  std::uint64_t Next();

  std::uint64_t state_ = 0x686F6D6F666F6E21;  // never reseeded
};

}  // namespace homofon

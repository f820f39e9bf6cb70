#include "cli/system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

namespace homofon::cli {

SystemRandom::~SystemRandom() { explicit_bzero(buffer_.data(), buffer_.size()); }

std::uint32_t SystemRandom::Below(std::uint32_t bound) {
  // Taking the remainder of any draw would favour the small values whenever
  // bound does not divide 2^32; draws from the incomplete last span are
  // thrown away instead.
  const std::uint64_t span = std::uint64_t{1} << 32;
  const std::uint64_t limit = span - span % bound;
  for (;;) {
    const std::uint32_t value = Next();
    if (value < limit) return value % bound;
  }
}

std::uint32_t SystemRandom::Next() {
  if (used_ + sizeof(std::uint32_t) > buffer_.size()) {
    std::size_t filled = 0;
    while (filled < buffer_.size()) {
      const ssize_t got = getrandom(buffer_.data() + filled, buffer_.size() - filled, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(),
                                "cannot read the system's random generator");
      }
      filled += static_cast<std::size_t>(got);
    }
    used_ = 0;
  }
  std::uint32_t value = 0;
  std::memcpy(&value, buffer_.data() + used_, sizeof value);
  used_ += sizeof value;
  return value;
}

}  // namespace homofon::cli

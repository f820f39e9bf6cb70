// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/streamed_reader.h"

namespace homofon::attack {

namespace {

// Gives streams whose output nobody wants one shared sink that drops every byte handed to it.
class DiscardingSink final : public ByteSink {
 public:
  void Write(std::string_view) override {}
};

}  // namespace

ByteSink& Discarding() {
  static DiscardingSink sink;
  return sink;
}

}  // namespace homofon::attack

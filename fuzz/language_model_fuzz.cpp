// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a language model, as they stand and with their checksum
// made right. A model the parser takes must keep to the bounds its scorer
// relies on, be written back as the very bytes it was read from, and read
// back to the same model; one it refuses must say why, having made nothing
// beyond a few small fields.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "attack/model/language_model.h"
#include "fuzz/counted_allocations.h"
#include "fuzz/fixed_checksum.h"

namespace {

using homofon::Expected;
using homofon::attack::LanguageModel;

// What the fields before the tables take: the language, the characters and
// their counts, with room for the vectors' growth.
constexpr std::uint64_t kSmallFields = 8192;

bool SameModel(const LanguageModel& a, const LanguageModel& b) {
  return a.language == b.language && a.characters == b.characters &&
         a.class_count == b.class_count && a.class_of == b.class_of && a.counts == b.counts &&
         a.training_characters == b.training_characters &&
         a.expected_folded_cost == b.expected_folded_cost &&
         a.expected_full_cost == b.expected_full_cost && a.folded_costs == b.folded_costs &&
         a.full_costs == b.full_costs;
}

void Check(std::string_view bytes) {
  Expected<LanguageModel> model;
  const std::uint64_t asked =
      homofon::fuzz::BytesAskedDuring([&] { model = homofon::attack::ParseModel(bytes); });
  if (!model) {
    // Refused before any table was made.
    if (asked > kSmallFields) std::abort();
    if (model.error().kind != homofon::ErrorKind::kSystem || model.error().message.empty()) {
      std::abort();
    }
    return;
  }
  const std::size_t radix = model->Radix();
  const std::size_t k = model->class_count;
  if (model->class_of.size() != radix || model->counts.size() != radix ||
      model->folded_costs.size() != k * k * k * k ||
      model->full_costs.size() != radix * radix * radix || model->language.code.empty()) {
    std::abort();
  }
  // The tables are copies of bytes that are there, made once.
  if (asked > kSmallFields + bytes.size()) std::abort();
  for (const std::uint8_t c : model->class_of) {
    if (c >= k) std::abort();
  }
  for (auto c = model->characters.begin(); c != model->characters.end(); ++c) {
    if (std::find(model->characters.begin(), c, *c) != c) std::abort();
  }
  // The file holds each field once, in one order: nothing is left unread.
  const std::string written = homofon::attack::SerializeModel(*model);
  if (written != bytes) std::abort();
  const Expected<LanguageModel> again = homofon::attack::ParseModel(written);
  if (!again || !SameModel(*again, *model)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(homofon::fuzz::WithChecksumFixed(bytes));
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a letter model, as they stand and with their checksum
// made right. A model the parser takes must be written and read back to the
// same model, and written again to the same bytes; one it refuses must say
// why. The parser may make no table that the bytes in front of it cannot
// justify: nothing beyond a few small fields for a file it refuses, and for
// one it takes the tables the file holds and the dense table they give.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "attack/model/letter_model.h"
#include "fuzz/counted_allocations.h"
#include "fuzz/fixed_checksum.h"

namespace {

using homofon::Expected;
using homofon::attack::LetterModel;

// What the fields before the tables take: the language, the letters and
// their counts, with room for the vectors' growth.
constexpr std::uint64_t kSmallFields = 4096;

bool SameModel(const LetterModel& a, const LetterModel& b) {
  return a.language == b.language && a.plain == b.plain && a.letters == b.letters &&
         a.counts == b.counts && a.expected_cost == b.expected_cost && a.costs == b.costs &&
         a.back_off_costs == b.back_off_costs && a.back_off_penalties == b.back_off_penalties &&
         a.coarse_costs == b.coarse_costs;
}

void Check(std::string_view bytes) {
  Expected<LetterModel> model;
  const std::uint64_t asked =
      homofon::fuzz::BytesAskedDuring([&] { model = homofon::attack::ParseLetterModel(bytes); });
  if (!model) {
    // Refused before any table was made.
    if (asked > kSmallFields) std::abort();
    if (model.error().kind != homofon::ErrorKind::kSystem || model.error().message.empty()) {
      std::abort();
    }
    return;
  }
  const std::size_t letters = model->LetterCount();
  const std::size_t contexts = letters * letters * letters * letters;
  if (model->costs.size() != contexts * letters || model->counts.size() != letters ||
      model->back_off_costs.size() != contexts || model->back_off_penalties.size() != contexts ||
      model->coarse_costs.size() != contexts) {
    std::abort();
  }
  // The three tables the file holds, copied, and the dense table they give,
  // at most L / 3 times their size: nothing for which the bytes were not
  // there.
  if (asked > kSmallFields + 3 * contexts + contexts * letters) std::abort();
  const std::string written = homofon::attack::SerializeLetterModel(*model);
  const Expected<LetterModel> again = homofon::attack::ParseLetterModel(written);
  if (!again || !SameModel(*again, *model)) std::abort();
  if (homofon::attack::SerializeLetterModel(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(homofon::fuzz::WithChecksumFixed(bytes));
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// What reading a model file costs in memory: a file forged to ask for more
// than it holds (its checksum made right again) is refused for about what its
// own bytes cost, and a model that does not fit in memory is said to be that,
// not blamed on the file or the user's input. This program replaces the
// allocator to count what a call asks for and to make large requests fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_container.h"
#include "attack/model/model_file.h"
#include "core/text/utf8_path.h"
#include "tests/support/forged_model.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> bytes_asked{0};
std::atomic<std::size_t> refuse_above{SIZE_MAX};

}  // namespace

void* operator new(std::size_t size) {
  if (size > refuse_above.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) {
    bytes_asked.fetch_add(size, std::memory_order_relaxed);
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Not inlined: inlined where an object is made and deleted, the free would
// look to the compiler like a mismatch with the new that it cannot see
// calls malloc.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
// The forms that do not throw as well: left to the sanitizer's allocator,
// what they make would be freed here as if by malloc, a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}
void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { operator delete(block); }

namespace homofon::attack {
namespace {

// The bytes the call asks the allocator for, in all.
std::uint64_t BytesAskedBy(const std::function<void()>& call) {
  bytes_asked = 0;
  counting = true;
  call();
  counting = false;
  return bytes_asked;
}

// Requests above `limit` bytes fail while the object lives, as on a machine
// whose memory is short.
class ShortOfMemory {
 public:
  explicit ShortOfMemory(std::size_t limit) { refuse_above = limit; }
  ~ShortOfMemory() { refuse_above = SIZE_MAX; }
  ShortOfMemory(const ShortOfMemory&) = delete;
  ShortOfMemory& operator=(const ShortOfMemory&) = delete;
};

using testing::AfterName;
using testing::Forged;
using testing::PutU32At;
using testing::PutU64At;

constexpr std::size_t kLetters = 26;
constexpr std::size_t kContexts = kLetters * kLetters * kLetters * kLetters;
constexpr std::size_t kEntries = kContexts * kLetters;

// A model of 26 letters that the back-off gives but for one entry in a
// thousand: a 1.4 MB file for a table of 11.9 MB.
std::string LetterModelFile() {
  LetterModel model;
  model.language.code = "xx";
  model.language.name = "Xx";
  for (std::size_t i = 0; i < kLetters; ++i) {
    const char32_t capital = U'A' + static_cast<char32_t>(i);
    model.language.letters.push_back({capital, capital + 32});
    model.letters.push_back(capital);
    model.counts.push_back(i);
  }
  model.costs.assign(kEntries, 40);
  for (std::size_t i = 0; i < kEntries; i += 1000) model.costs[i] = 41;
  return SerializeLetterModel(model);
}

// A model of three characters and two classes: a file of three hundred bytes.
std::string LanguageModelFile() {
  LanguageModel model;
  model.language = {"xx", "Xx", {{U'A', U'a'}}};
  model.characters = {U'a', U'b', U'\u0105'};
  model.class_count = 2;
  model.class_of = {0, 1, 1, 0, 1};
  model.counts = {1, 2, 3, 4, 5};
  model.folded_costs.assign(2 * 2 * 2 * 2, 9);
  model.full_costs.assign(5 * 5 * 5, 7);
  return SerializeModel(model);
}

// Where the head's fields stand: magic, version, kind, then the code "xx",
// the name "Xx" and the letters' count; in the language model, after its
// one letter, the alphabet's size and its characters.
constexpr std::size_t kCodeAt = 22;
constexpr std::size_t kLetterCountAt = 34;
constexpr std::size_t kAlphabetAt = kLetterCountAt + 4 + 8;

// `bytes` read as a container, one section's bytes replaced, written again.
std::string WithSection(const std::string& bytes, std::string_view name,
                        const std::function<std::string(std::string_view)>& replace) {
  ModelContents contents = ReadModelFile(bytes).value();
  std::string replaced;
  for (ModelSection& section : contents.sections) {
    if (section.name != name) continue;
    replaced = replace(section.bytes);
    section.bytes = replaced;
  }
  return WriteModelFile(contents);
}

TEST(ModelMemoryTest, ForgedModelsAreRefusedForLessThanTheirOwnBytes) {
  const std::string letters = LetterModelFile();
  const std::string language = LanguageModelFile();
  ASSERT_TRUE(ParseLetterModel(letters).has_value());
  ASSERT_TRUE(ParseModel(language).has_value());
  // Each own cost takes a byte of the gaps between them at least.
  const std::size_t gaps = SectionBytes(ReadModelFile(letters).value(), "own-entries").size();

  const struct {
    const char* name;
    bool letter_model;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"own costs for every entry of the table", true,
       Forged(letters, [](std::string& b) { PutU64At(b, AfterName(b, "own-costs"), kEntries); }),
       "its sections"},
      {"own costs for one more than the gaps between them", true,
       WithSection(letters, "own-costs",
                   [&](std::string_view) { return std::string(gaps + 1, '\x29'); }),
       "table sizes"},
      {"the first own cost past the table", true,
       WithSection(letters, "own-entries",
                   [](std::string_view gaps) {
                     // Five bytes of 7 bits, past 26^5, where one byte stood.
                     return std::string("\xFF\xFF\xFF\xFF\x0F", 5) + std::string(gaps.substr(1));
                   }),
       "its costs"},
      {"40 letters, the tables of 26", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLetterCountAt, 40); }), "malformed"},
      {"a language of 4 GB", false,
       Forged(language, [](std::string& b) { PutU32At(b, kCodeAt, 0xFFFFFFFF); }),
       "the language's code"},
      {"a language of 20 bytes", false,
       Forged(language, [](std::string& b) { PutU32At(b, kCodeAt, 20); }), "the language's code"},
      {"a character twice", false,
       Forged(language, [](std::string& b) { PutU32At(b, kAlphabetAt + 4 + 4, 'a'); }),
       "its alphabet"},
      {"a surrogate for a character", false,
       Forged(language, [](std::string& b) { PutU32At(b, kAlphabetAt + 4, 0xD800); }),
       "its alphabet"},
      {"an alphabet of 4 GB", false,
       Forged(language, [](std::string& b) { PutU32At(b, kAlphabetAt, 0xFFFFFFFF); }),
       "alphabet size"},
      {"a class table of 4 GB", false,
       Forged(language, [](std::string& b) { PutU64At(b, AfterName(b, "classes"), 0xFFFFFFFF); }),
       "its sections"},
      {"a full table of 4 GB", false,
       Forged(language,
              [](std::string& b) { PutU64At(b, AfterName(b, "full-costs"), 0xFFFFFFFF); }),
       "its sections"},
  };
  for (const auto& c : cases) {
    std::string message;
    const std::uint64_t asked = BytesAskedBy([&] {
      if (c.letter_model) {
        const Expected<LetterModel> read = ParseLetterModel(c.bytes);
        if (!read) message = read.error().message;
      } else {
        const Expected<LanguageModel> read = ParseModel(c.bytes);
        if (!read) message = read.error().message;
      }
    });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": '" << message << "'";
    // A few small fields at most: the tables the file asks for are never
    // made, nor a list of their entries.
    EXPECT_LT(asked, c.bytes.size() / 10 + 1024) << c.name;
  }
}

TEST(ModelMemoryTest, AModelThatDoesNotFitInMemoryIsSaidToBeThat) {
  const std::string letters = HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kLetters, "en");
  const std::string language = HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kHomofonText, "en");
  const struct {
    const char* name;
    std::function<Expected<void>()> load;
    std::string file;
    std::size_t limit;
  } cases[] = {
      // The file of 2.7 MB is read; its dense table of 11.9 MB is not made.
      {"English letters, the table",
       [&] { return LoadLetterModel(letters, PlainForm::kLetters).map([](const LetterModel&) {}); },
       letters, std::size_t{8} << 20},
      // Its file of 3.4 MB is not read whole: the bytes read so far grow
      // past the limit.
      {"English language, the file",
       [&] { return LoadLanguageModel(language).map([](const LanguageModel&) {}); }, language,
       std::size_t{1} << 20},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.load().has_value()) << c.name;
    Expected<void> loaded;
    {
      const ShortOfMemory short_of_memory(c.limit);
      loaded = c.load();
    }
    ASSERT_FALSE(loaded.has_value()) << c.name;
    EXPECT_EQ(loaded.error().kind, ErrorKind::kSystem) << c.name;
    const std::string& message = loaded.error().message;
    EXPECT_NE(message.find("not enough memory"), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(PathToUtf8(std::filesystem::path(c.file))), std::string::npos)
        << c.name << ": " << message;
    EXPECT_EQ(message.find("input"), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(message.find("malformed"), std::string::npos) << c.name << ": " << message;
  }
}

}  // namespace
}  // namespace homofon::attack

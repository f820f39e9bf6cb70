// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/model_file.h"

#include <new>
#include <string>
#include <system_error>

#include "core/platform/filter_files.h"
#include "core/text/utf8_path.h"

namespace homofon::attack {

namespace {

constexpr std::string_view kLanguageModelKind = "language model";
constexpr std::string_view kLetterModelKind = "letter model";

Error ModelError(std::string_view kind, const std::filesystem::path& file,
                 const std::string& what) {
  return {ErrorKind::kSystem, "the " + std::string(kind) + " " + PathToUtf8(file) + " " + what,
          std::nullopt};
}

// At most `limit` + 1 bytes of the open file, so that one that grew past the
// limit since it was looked at is seen to.
Expected<std::string> ReadUpTo(int fd, std::uint64_t limit) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const Expected<std::size_t> got = ReadSome(fd, buffer, sizeof buffer);
    if (!got) return tl::unexpected(got.error());
    if (*got == 0) return bytes;
    bytes.append(buffer, *got);
    if (bytes.size() > limit) return bytes;
  }
}

}  // namespace

std::string_view LanguageName(std::string_view language) {
  if (language == "pl") return "Polish";
  if (language == "en") return "English";
  return language;
}

namespace {

// The bytes of a model file, read only if it is a regular file of at most
// `limit` bytes. `kind` names the model in the errors.
Expected<std::string> ReadModelFile(const std::filesystem::path& file, std::uint64_t limit,
                                    std::string_view kind) {
  // Looked at before it is opened: opening a pipe waits for a writer.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error && status.type() != std::filesystem::file_type::not_found) {
    return tl::unexpected(ModelError(kind, file, "cannot be read: " + error.message()));
  }
  if (status.type() == std::filesystem::file_type::not_found) {
    return tl::unexpected(
        ModelError(kind, file, "is missing (it is installed beside the program)"));
  }
  if (status.type() != std::filesystem::file_type::regular) {
    return tl::unexpected(ModelError(kind, file, "is not a regular file"));
  }
  const Expected<int> fd = OpenForReading(PathToUtf8(file));
  if (!fd) return tl::unexpected(ModelError(kind, file, "cannot be read: " + fd.error().message));
  const std::optional<std::uint64_t> size = RegularFileSize(*fd);
  Expected<std::string> bytes = size ? ReadUpTo(*fd, limit) : Expected<std::string>(std::string());
  CloseDescriptor(*fd);
  if (!size) return tl::unexpected(ModelError(kind, file, "is not a regular file"));
  if (!bytes) {
    return tl::unexpected(ModelError(kind, file, "cannot be read: " + bytes.error().message));
  }
  if (*size > limit || bytes->size() > limit) {
    return tl::unexpected(ModelError(
        kind, file, "is larger than any model (over " + std::to_string(limit) + " bytes)"));
  }
  return bytes;
}

Error SwappedError(std::string_view kind, const std::filesystem::path& file, std::string_view found,
                   std::string_view wanted) {
  return ModelError(kind, file,
                    "is a model of " + std::string(LanguageName(found)) + ", not of " +
                        std::string(LanguageName(wanted)) +
                        ": the model files may have been swapped");
}

// The model that `parse` reads from the bytes of `file`, or why it cannot be
// read. Running out of memory is said as that: neither the file nor the
// user's input is to blame.
template <class Model>
Expected<Model> ReadModel(const std::filesystem::path& file, std::uint64_t limit,
                          std::string_view kind, Expected<Model> (*parse)(std::string_view)) {
  try {
    const Expected<std::string> bytes = ReadModelFile(file, limit, kind);
    if (!bytes) return tl::unexpected(bytes.error());
    Expected<Model> model = parse(*bytes);
    if (!model) return tl::unexpected(ModelError(kind, file, "is " + model.error().message));
    return model;
  } catch (const std::bad_alloc&) {
    return tl::unexpected(
        ModelError(kind, file, "cannot be read: there is not enough memory to hold it"));
  }
}

}  // namespace

Expected<LanguageModel> LoadLanguageModel(const std::filesystem::path& file,
                                          std::string_view language) {
  Expected<LanguageModel> model = ReadModel(file, kMaxModelBytes, kLanguageModelKind, &ParseModel);
  if (!model) return model;
  if (model->language != language) {
    return tl::unexpected(SwappedError(kLanguageModelKind, file, model->language, language));
  }
  return model;
}

Expected<LetterModel> LoadLetterModel(const std::filesystem::path& file, std::string_view language,
                                      PlainForm plain) {
  Expected<LetterModel> model =
      ReadModel(file, kMaxLetterModelBytes, kLetterModelKind, &ParseLetterModel);
  if (!model) return model;
  if (model->language != language) {
    return tl::unexpected(SwappedError(kLetterModelKind, file, model->language, language));
  }
  if (model->plain != plain) {
    return tl::unexpected(ModelError(
        kLetterModelKind, file,
        plain == PlainForm::kLettersAndSpace
            ? "is a model of letters alone, not of letters and the space: the model files may "
              "have been swapped"
            : "is a model of letters and the space, not of letters alone: the model files may "
              "have been swapped"));
  }
  return model;
}

}  // namespace homofon::attack

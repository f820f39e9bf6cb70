// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/model_file.h"

#include <algorithm>
#include <new>
#include <string>
#include <system_error>

#include "core/platform/filter_files.h"
#include "core/text/utf8_path.h"

namespace homofon::attack {

namespace {

Error ModelError(const std::filesystem::path& file, const std::string& what) {
  return {ErrorKind::kSystem, "the model " + PathToUtf8(file) + " " + what, std::nullopt};
}

// At most `limit` + 1 bytes of the open file, so that one that grew past the
// limit since it was looked at is seen to.
Expected<std::string> ReadUpTo(int fd, std::uint64_t limit) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, limit + 1 - bytes.size());
    const Expected<std::size_t> got = ReadSome(fd, buffer, static_cast<std::size_t>(wanted));
    if (!got) return tl::unexpected(got.error());
    if (*got == 0) return bytes;
    bytes.append(buffer, *got);
    if (bytes.size() > limit) return bytes;
  }
}

// The bytes of a model file, read only if it is a regular file of at most
// kMaxModelBytes: all of it, or when `head_only` no more than a head takes.
Expected<std::string> ReadModelBytes(const std::filesystem::path& file, bool head_only) {
  // Looked at before it is opened: opening a pipe waits for a writer.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error && status.type() != std::filesystem::file_type::not_found) {
    return tl::unexpected(ModelError(file, "cannot be read: " + error.message()));
  }
  if (status.type() == std::filesystem::file_type::not_found) {
    return tl::unexpected(ModelError(file, "does not exist"));
  }
  if (status.type() != std::filesystem::file_type::regular) {
    return tl::unexpected(ModelError(file, "is not a regular file"));
  }
  const Expected<int> fd = OpenForReading(PathToUtf8(file));
  if (!fd) return tl::unexpected(ModelError(file, "cannot be read: " + fd.error().message));
  const std::optional<std::uint64_t> size = RegularFileSize(*fd);
  const std::uint64_t limit = head_only ? kMaxModelHeadBytes - 1 : kMaxModelBytes;
  Expected<std::string> bytes = size ? ReadUpTo(*fd, limit) : Expected<std::string>(std::string());
  CloseDescriptor(*fd);
  if (!size) return tl::unexpected(ModelError(file, "is not a regular file"));
  if (!bytes) return tl::unexpected(ModelError(file, "cannot be read: " + bytes.error().message));
  if (*size > kMaxModelBytes || (!head_only && bytes->size() > kMaxModelBytes)) {
    return tl::unexpected(ModelError(
        file, "is larger than any model (over " + std::to_string(kMaxModelBytes) + " bytes)"));
  }
  return bytes;
}

// The model that `parse` reads from the bytes of `file`, or why it cannot be
// read. Running out of memory is said as that: neither the file nor the
// user's input is to blame.
template <class Model, class Parse>
Expected<Model> ReadModel(const std::filesystem::path& file, bool head_only, const Parse& parse) {
  try {
    const Expected<std::string> bytes = ReadModelBytes(file, head_only);
    if (!bytes) return tl::unexpected(bytes.error());
    Expected<Model> model = parse(*bytes);
    if (!model) return tl::unexpected(ModelError(file, model.error().message));
    return model;
  } catch (const std::bad_alloc&) {
    return tl::unexpected(
        ModelError(file, "cannot be read: there is not enough memory to hold it"));
  }
}

}  // namespace

Expected<LanguageModel> LoadLanguageModel(const std::filesystem::path& file) {
  return ReadModel<LanguageModel>(file, false, &ParseModel);
}

Expected<LetterModel> LoadLetterModel(const std::filesystem::path& file, PlainForm plain) {
  Expected<LetterModel> model = ReadModel<LetterModel>(file, false, &ParseLetterModel);
  if (model && model->plain != plain) {
    return tl::unexpected(
        ModelError(file, plain == PlainForm::kLettersAndSpace
                             ? "is a model of letters alone, not of letters and the space"
                             : "is a model of letters and the space, not of letters alone"));
  }
  return model;
}

Expected<ModelHead> LoadModelHead(const std::filesystem::path& file) {
  return ReadModel<ModelHead>(file, true, &ReadModelHead);
}

}  // namespace homofon::attack

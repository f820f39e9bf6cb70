#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace homofon::cli {

// Whole inputs as bytes, unchanged: line breaks and encodings are the
// caller's business. On failure they report the cause on standard error and
// give nothing.
std::optional<std::string> ReadStandardInput();
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace homofon::cli

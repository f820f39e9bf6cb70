// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point on Windows: arguments arrive as UTF-16 and are turned into
// UTF-8 once, here; the standard streams are made to carry bytes as on POSIX.
#include <string>
#include <string_view>
#include <vector>

#include "cli/homofon_cli.h"
#include "core/platform/standard_streams.h"
#include "core/text/text.h"

namespace {

std::string Utf8Argument(const wchar_t* argument) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const std::u16string_view units(reinterpret_cast<const char16_t*>(argument),
                                  std::char_traits<wchar_t>::length(argument));
  return homofon::EncodeUtf8(homofon::DecodeUtf16(units));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8Argument(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  const homofon::StandardStreams streams;
  return homofon::cli::RunHomofonCli(argc, pointers.data());
}

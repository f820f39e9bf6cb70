// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_rules/error_box_rules.h"

#include <new>
#include <stdexcept>
#include <string_view>

namespace homofon {

namespace {

// A message comes from anywhere in the program or its libraries, so bytes
// that are not UTF-8 are shown as U+FFFD rather than losing the rest of it.
Text DecodeLeniently(std::string_view bytes) {
  Text text;
  while (!bytes.empty()) {
    const Expected<Text> decoded = DecodeUtf8(bytes);
    if (decoded) {
      text += *decoded;
      break;
    }
    const std::size_t invalid = *decoded.error().where;
    text += DecodeUtf8(bytes.substr(0, invalid)).value();
    text += kReplacementCharacter;
    bytes.remove_prefix(invalid + 1);
  }
  return text;
}

}  // namespace

Text ApplicationTitle(TextView file_name, LowerCase lower) {
  const TextView name = file_name.substr(0, file_name.find(U'.'));
  if (name.empty()) return {};
  return Text(name.substr(0, 1)) + lower(name.substr(1));
}

Text ErrorBoxText(TextView message) {
  Text shown(message);
  if (!shown.empty() && shown.back() > U'.') shown += U'.';
  return shown;
}

Text FailureMessage(std::exception_ptr failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::bad_alloc&) {
    return U"Out of memory";
  } catch (const std::exception& error) {
    return DecodeLeniently(error.what());
  } catch (...) {
    return {};
  }
}

}  // namespace homofon

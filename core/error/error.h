// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <tl/expected.hpp>

// How a failure travels through the core: a function that can fail gives
// back Expected<T>, either its value or an Error that says, in words, what
// went wrong, and of what kind, so that a program can choose its exit status
// from the kind alone. Exceptions are left to the system's own calls inside
// platform/ (caught at the edge of the room that makes them) and to what
// cannot happen.
namespace homofon {

enum class ErrorKind {
  kUsage,  // what the user gave cannot be used (an option, a path of the wrong kind)
  kInput,  // input text that is not valid: invalid UTF-8, malformed key text
  kKey,    // a key missing, damaged or unsound, or libraries not replaced
  // A file the program looks for and does not find (or a directory on its
  // way): a key library, a language model. Input that a user named and that
  // is not there is kInput.
  kMissing,
  kOutput,  // output, or a key, that cannot be written
  kSystem,  // any other failure
};

struct Error {
  ErrorKind kind = ErrorKind::kSystem;
  std::string message;  // in words, ready to be shown
  // Where in its input the fault lies, when it has a place: a line or a
  // byte offset, as the function that gives the error says.
  std::optional<std::uint64_t> where;
};

template <class T>
using Expected = tl::expected<T, Error>;

// The failure for a function returning Expected<T>: `return Fail(...)`.
inline tl::unexpected<Error> Fail(ErrorKind kind, std::string message,
                                  std::optional<std::uint64_t> where = std::nullopt) {
  return tl::unexpected<Error>(Error{kind, std::move(message), where});
}

}  // namespace homofon

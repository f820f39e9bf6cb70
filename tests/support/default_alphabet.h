// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/text.h"

namespace homofon::testing {

// The symbols of keys/default.key in row order, written out independently of
// the key file: the space, the digits, the Latin letters, the Polish letters
// and the marks of ordinary prose.
inline Text DefaultAlphabet() {
  return DecodeUtf8(
             " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
             "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ.,;:!?-()\"'/@")
      .value();
}

}  // namespace homofon::testing

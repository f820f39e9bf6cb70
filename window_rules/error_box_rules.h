// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>

#include "core/text/text.h"

// What the error box shows, the same in every window: the windows differ only
// in how they draw the box.
namespace homofon {

// Turns a text into lower case. Case mapping is the platform's own business,
// so each window passes the one its toolkit provides.
using LowerCase = Text (*)(TextView);

// The box's caption: the program file's name (without its folder), cut before
// its first ".", every character after the first in lower case. The first is
// left as it is.
Text ApplicationTitle(TextView file_name, LowerCase lower);

// The message as the box shows it: a "." is added when the message is not
// empty and its last character comes after "." in code order.
Text ErrorBoxText(TextView message);

// The message of a failure that escaped a command: "Out of memory" when memory
// ran out, whatever the library calls that; the failure's own text (UTF-8,
// with U+FFFD for any byte that is not) for any other standard exception; and
// an empty message for anything else.
Text FailureMessage(std::exception_ptr failure);

}  // namespace homofon

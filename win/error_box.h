// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <exception>
#include <filesystem>

namespace homofon {

// The file of the running program, as the system started it; empty when the
// system cannot say.
std::filesystem::path ProgramFile();

// Shows the failure in a modal box owned by `owner`, with an OK button and the
// error icon, titled after the running program, and returns once the person
// has closed it. It never throws: a failure to show the box is not reported
// again.
void ShowErrorBox(HWND owner, std::exception_ptr failure) noexcept;

}  // namespace homofon

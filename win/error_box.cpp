// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/error_box.h"

#include <string>

#include "win/edit_lines.h"
#include "window_rules/error_box_rules.h"

namespace homofon {

std::filesystem::path ProgramFile() {
  // A path longer than MAX_PATH is cut without an error code of its own,
  // so the buffer grows until the whole name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name);
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

namespace {

// The system's own case mapping, for the box's caption.
Text SystemLowerCase(TextView text) {
  std::wstring units = ToEditText(text);
  if (!units.empty()) CharLowerBuffW(units.data(), static_cast<DWORD>(units.size()));
  return DecodeUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

}  // namespace

void ShowErrorBox(HWND owner, std::exception_ptr failure) noexcept {
  try {
    const std::wstring text = ToEditText(ErrorBoxText(FailureMessage(failure)));
    const std::filesystem::path program = ProgramFile();
    const std::u16string name = program.filename().u16string();
    const std::wstring title = ToEditText(ApplicationTitle(DecodeUtf16(name), SystemLowerCase));
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    // Out of memory even for the message: the box the system can still show.
    MessageBoxW(owner, L"", nullptr, MB_OK | MB_ICONERROR);
  }
}

}  // namespace homofon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/user_data_directory.h"

// windows.h first: the others build on its macros.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace homofon {

std::filesystem::path UserDataDirectory() {
  PWSTR folder = nullptr;
  std::filesystem::path directory;
  if (SUCCEEDED(
          ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
    directory = std::filesystem::path(folder) / L"Homofon";
  }
  ::CoTaskMemFree(folder);
  return directory;
}

}  // namespace homofon

#pragma once

#include <string_view>

namespace homofon::cli {

// One line on standard error, prefixed with the program's name so that it
// stands out among the lines of a script.
void ReportError(std::string_view line);

}  // namespace homofon::cli

/*
 * Sends each message to standard error as one prefixed line.
 */
#include "cli/messages.h"

#include <iostream>

namespace homofon::cli {

void ReportError(std::string_view line) { std::cerr << "homofon-cli: " << line << '\n'; }

}  // namespace homofon::cli

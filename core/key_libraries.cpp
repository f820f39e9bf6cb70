#include <system_error>

#include "core/key.h"
#include "core/key_store.h"

namespace homofon {

KeyReading ReadKey(const std::filesystem::path& directory) {
  KeyReading reading;
  reading.findings.alphabet = LoadAlphabet(directory, reading.key.alphabet);
  reading.findings.code_table = LoadCodeTable(directory, reading.key.code_table);
  return reading;
}

void WriteKeyLibraries(const std::filesystem::path& directory, const Key& key,
                       std::filesystem::perms permissions) {
  const KeyWriteResult result = WriteKeyPair(directory, key, permissions, /*replace=*/true);
  if (result.outcome != KeyWriteOutcome::kWritten) {
    throw std::system_error(std::make_error_code(std::errc::io_error), result.error);
  }
}

}  // namespace homofon

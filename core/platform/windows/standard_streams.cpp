// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/platform/filter_files.h"
#include "core/text/console_text.h"

namespace homofon {
namespace {

// A console shows what it is given in its own code page, which is seldom
// UTF-8; handed UTF-16 through WriteConsoleW, it shows every Polish letter.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;
  ~ConsoleBuffer() override {
    sync();
    Write(text_.Finish());
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    bytes_ += traits_type::to_char_type(c);
    if (bytes_.size() >= kFlushSize) sync();
    return c;
  }

  std::streamsize xsputn(const char* data, std::streamsize count) override {
    bytes_.append(data, static_cast<std::size_t>(count));
    if (bytes_.size() >= kFlushSize) sync();
    return count;
  }

  int sync() override {
    const bool written = Write(text_.Convert(bytes_));
    bytes_.clear();
    return written ? 0 : -1;
  }

 private:
  static constexpr std::size_t kFlushSize = 1 << 16;

  bool Write(std::u16string_view units) {
    while (!units.empty()) {
      // Console writes are best kept short.
      const DWORD count = static_cast<DWORD>(std::min<std::size_t>(units.size(), 8192));
      DWORD written = 0;
      if (!::WriteConsoleW(console_, units.data(), count, &written, nullptr) || written == 0) {
        return false;
      }
      units.remove_prefix(written);
    }
    return true;
  }

  HANDLE console_;
  std::string bytes_;
  ConsoleText text_;
};

// Bytes for a pipe or a file, handed to the system by the same call as the
// filter's output: the C runtime's own stream would report a pipe whose
// reader has gone as an invalid argument, and a failed write leaves errno
// set to what happened.
class DescriptorBuffer final : public std::streambuf {
 public:
  DescriptorBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  ~DescriptorBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    while (!bytes.empty()) {
      const std::ptrdiff_t written = WriteSome(kStandardOutput, bytes);
      if (written <= 0) return -1;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
  }

 private:
  char buffer_[1 << 16];
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(handle, &mode);
}

// Puts a ConsoleBuffer under `stream` while the run lasts when `which` is a
// console; standard output that is not one gets a DescriptorBuffer, and
// standard error is left writing bytes through the C runtime.
class ConsoleStream {
 public:
  ConsoleStream(std::ostream& stream, DWORD which) : stream_(stream) {
    const HANDLE handle = ::GetStdHandle(which);
    if (IsConsole(handle)) {
      buffer_ = std::make_unique<ConsoleBuffer>(handle);
    } else if (which == STD_OUTPUT_HANDLE) {
      buffer_ = std::make_unique<DescriptorBuffer>();
    } else {
      return;
    }
    stream_.flush();
    previous_ = stream_.rdbuf(buffer_.get());
  }
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;
  ~ConsoleStream() {
    if (!buffer_) return;
    stream_.flush();
    stream_.rdbuf(previous_);
  }

 private:
  std::ostream& stream_;
  std::unique_ptr<std::streambuf> buffer_;
  std::streambuf* previous_ = nullptr;
};

}  // namespace

struct StandardStreams::Held {
  ConsoleStream out{std::cout, STD_OUTPUT_HANDLE};
  ConsoleStream err{std::cerr, STD_ERROR_HANDLE};
};

StandardStreams::StandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  held_ = std::make_unique<Held>();
}

StandardStreams::~StandardStreams() = default;

}  // namespace homofon

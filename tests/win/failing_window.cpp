// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window with a "Koduj" that fails once, after writing two
// lines, as a command that runs out of memory midway would; every later
// command is sound. The end-to-end test shows that the failure reaches the
// person in one box and that the window goes on.
#include <windows.h>

#include <memory>
#include <stdexcept>

#include "core/cipher/commands.h"
#include "core/platform/program_directory.h"
#include "win/tform1.h"

namespace {

class FailingTarget final : public homofon::LineList {
 public:
  explicit FailingTarget(homofon::LineList& target) : target_(target) {}
  std::size_t Count() const override { return target_.Count(); }
  homofon::Text LineAt(std::size_t index) const override { return target_.LineAt(index); }
  void Append(homofon::TextView line) override {
    if (appends_left_-- == 0) throw std::runtime_error("injected failure");
    target_.Append(line);
  }
  void Clear() override { target_.Clear(); }

 private:
  homofon::LineList& target_;
  int appends_left_ = 2;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  auto failures_left = std::make_shared<int>(1);
  const homofon::Command encode =
      [failures_left](homofon::CipherState& state, const std::filesystem::path& directory,
                      const homofon::LineList& source, homofon::LineList& target) {
        if ((*failures_left)-- <= 0) {
          homofon::EncodeCommand(state, directory, source, target);
          return;
        }
        FailingTarget failing(target);
        homofon::EncodeCommand(state, directory, source, failing);
      };
  homofon::TForm1 window(instance, homofon::ProgramDirectory(), encode);
  window.Show(show_command);
  return homofon::RunMessageLoop(window);
}

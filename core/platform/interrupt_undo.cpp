// SPDX-License-Identifier: GPL-3.0-or-later
// The undo list's slots and their bookkeeping, alike on every system; each
// system's guard and the calls that carry a slot out are in posix/ and
// windows/ (see internal/interrupt_slots.h).
#include "core/platform/interrupt_undo.h"

#include <csignal>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/text/utf8_path.h"
#include "internal/interrupt_slots.h"

namespace homofon::platform {
namespace interrupt_slots {
namespace {

enum SlotKind : int { kEmpty = 0, kRemove = 1, kRestore = 2 };

// Long enough for any name the systems allow in a path we write.
constexpr std::size_t kPathLength = 4096;

struct Slot {
  volatile std::sig_atomic_t kind;
  NativeChar from[kPathLength];
  NativeChar to[kPathLength];
};

// The handler may read these at any moment (on a signal, or on the console's
// own thread), so they live in static storage, need nothing allocated to be
// read, and are changed only under a Hold.
Slot slots[InterruptUndo::kSlots];

void EmptyAll() {
  for (Slot& slot : slots) slot.kind = kEmpty;
}

void CopyPath(NativeChar (&out)[kPathLength], const std::filesystem::path& path) {
  const auto& native = path.native();
  if (native.size() >= std::size(out)) {
    throw std::length_error("path too long: " + PathToUtf8(path));
  }
  native.copy(out, native.size());
  out[native.size()] = NativeChar{};
}

}  // namespace

void RunSlots() noexcept {
  for (Slot& slot : slots) {
    if (slot.kind == kRemove) RemoveNow(slot.from);
    if (slot.kind == kRestore) RenameBackNow(slot.from, slot.to);
    slot.kind = kEmpty;
  }
}

}  // namespace interrupt_slots

using interrupt_slots::slots;

InterruptUndo::InterruptUndo() {
  interrupt_slots::EmptyAll();
  interrupt_slots::InstallHandler();
}

InterruptUndo::~InterruptUndo() {
  interrupt_slots::RemoveHandler();
  interrupt_slots::EmptyAll();
}

void InterruptUndo::SetRemove(std::size_t slot, const std::filesystem::path& file) {
  const Hold hold;
  slots[slot].kind = interrupt_slots::kEmpty;
  interrupt_slots::CopyPath(slots[slot].from, file);
  slots[slot].kind = interrupt_slots::kRemove;
}

void InterruptUndo::SetRestore(std::size_t slot, const std::filesystem::path& from,
                               const std::filesystem::path& to) {
  const Hold hold;
  slots[slot].kind = interrupt_slots::kEmpty;
  interrupt_slots::CopyPath(slots[slot].from, from);
  interrupt_slots::CopyPath(slots[slot].to, to);
  slots[slot].kind = interrupt_slots::kRestore;
}

void InterruptUndo::Clear(std::size_t slot) {
  const Hold hold;
  slots[slot].kind = interrupt_slots::kEmpty;
}

void InterruptUndo::Undo() {
  const Hold hold;
  interrupt_slots::RunSlots();
}

}  // namespace homofon::platform

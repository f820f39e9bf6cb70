// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/interrupt_cleanup.h"

#include "core/platform/interrupt_undo.h"

namespace homofon {

RemovedOnInterrupt::RemovedOnInterrupt(const std::filesystem::path& file)
    : undo_(std::make_unique<platform::InterruptUndo>()) {
  undo_->SetRemove(0, file);
}

RemovedOnInterrupt::~RemovedOnInterrupt() = default;

void RemovedOnInterrupt::Release() { undo_->Clear(0); }

}  // namespace homofon

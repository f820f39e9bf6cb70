// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

// How the undo list (interrupt_undo.h) is split: its slots and their
// bookkeeping are the same on every system (interrupt_undo.cpp); each system
// file adds its guard (the handler, and what holds an interrupt off while a
// slot changes) and the calls that carry a slot out.
namespace homofon::platform::interrupt_slots {

// The system's own character for file names: char on POSIX, wchar_t on
// Windows.
using NativeChar = std::filesystem::path::value_type;

// Carries out the filled slots in slot order and empties them. Safe in a
// POSIX signal handler; on Windows the caller holds the slots' lock.
void RunSlots() noexcept;

// Installs the handler that calls RunSlots on an interrupt, and puts back
// what was there before.
void InstallHandler();
void RemoveHandler() noexcept;

// The system calls behind a slot, each safe in a POSIX signal handler;
// failures are ignored, as there is no one left to tell.
void RemoveNow(const NativeChar* file) noexcept;
void RenameBackNow(const NativeChar* from, const NativeChar* to) noexcept;

}  // namespace homofon::platform::interrupt_slots

// Internals shared by the kernel sources: test hooks, load addresses and narrow-text conversion.
#pragma once

#include <Windows/Kernel.h>

#include <string>
#include <string_view>

namespace kvs::standin {

// Registers the kernel's Windows-order reset and its "win.modules" end check, once, and only under the
// test main (so never from a static initialiser of a program).
void EnsureKernelTestHooks();

// The reset's parts that live beside their state.
void ClearEnvironmentOverlay();

// The load address of the shared object (or program) that holds the address; null when none does.
HMODULE LoadAddressOf(const void* address);
// The main program's load address.
HMODULE MainProgramHandle();

// A text of the ANSI code page as UTF-16 (null gives an empty text).
std::u16string FromAnsi(const char* text);

}  // namespace kvs::standin

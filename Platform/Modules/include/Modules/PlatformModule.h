// The platform-side module kvsplatform (bin/kvsplatform.so): a stand-in for the platform's core and
// one of its libraries. A host program loads it through the module table beside the gate and starts
// and stops the platform through its two exports.
#pragma once

// Starts the platform on a loaded gate, named as the program loaded it (e.g. u"KVSHostGate2021"):
// looks KVSInit and KVSReInit up in the gate through the module table and calls them, registering the
// module's platform commands between the two. 0 on success; non-zero after a message on stderr.
extern "C" __attribute__((visibility("default"))) int KvsPlatformStart(const char16_t* gateModuleName);
// Stops the platform: KVSUnInit of the gate started on. 0 on success; non-zero after a message on
// stderr (not started, the gate gone, or KVSUnInit failed).
extern "C" __attribute__((visibility("default"))) int KvsPlatformStop();

// The exports' names and types, for callers that look them up with GetProcAddress.
inline constexpr const char* KVS_PLATFORM_START = "KvsPlatformStart";
inline constexpr const char* KVS_PLATFORM_STOP = "KvsPlatformStop";
// The platform's menu name (its context's name of kind 61), which the start gives the context: the host
// program has a menu group of this name in its automation model, whose toolbars the gate shows.
inline constexpr const char16_t* KVS_PLATFORM_MENU_NAME = u"KvsDemo";

using KvsPlatformStartFunction = int (*)(const char16_t* gateModuleName);
using KvsPlatformStopFunction = int (*)();

// Multiline-text helpers of the control library.
#pragma once

#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// A run of multiline text with one set of line decorations.
struct KvSimpleChunk {
  KvsStringW text;
  bool underline = false;
  bool overline = false;
  bool strikeThrough = false;
};
template <>
struct KvsIsRawMovable<KvSimpleChunk> : std::true_type {};

// Splits a multiline text at its decoration toggles into chunks (the array is cleared first). The
// toggles \L and \l (underline on, off), \O and \o (overline) and \K and \k (strike-through) cut the
// text; each chunk carries the decorations in force over it and holds none of those codes. Every other
// code (heights, stacks, braces, an escaped "\\") stays in the chunk's text as written. Chunks that
// would be empty are not made. S_OK; E_POINTER for a null text.
KVS_KVXCTL_API HRESULT ConvertRawMTextToSimpleChunks(const WCHAR* text, KvsArray<KvSimpleChunk>& chunks);

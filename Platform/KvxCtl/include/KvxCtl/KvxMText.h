// Multiline-text helpers of the control library.
#pragma once

#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

class IKvFormattedText;

// A run of multiline text with one set of line decorations and, from the form that reads the text's
// look, its height, width factor, oblique angle (degrees), colour and font.
struct KvSimpleChunk {
  KvsStringW text;
  bool underline = false;
  bool overline = false;
  bool strikeThrough = false;
  double height = 0.0;
  double widthFactor = 1.0;
  double oblique = 0.0;
  DWORD color = 0;
  std::int32_t colorIndex = -1;  // the \C index when the text gave one, else -1 (color holds the default)
  KvsStringW font{};
};
template <>
struct KvsIsRawMovable<KvSimpleChunk> : std::true_type {};

// Splits a multiline text at its decoration toggles into chunks (the array is cleared first). The
// toggles \L and \l (underline on, off), \O and \o (overline) and \K and \k (strike-through) cut the
// text; each chunk carries the decorations in force over it and holds none of those codes. Every other
// code (heights, stacks, braces, an escaped "\\") stays in the chunk's text as written. Chunks that
// would be empty are not made. S_OK; E_POINTER for a null text.
KVS_KVXCTL_API HRESULT ConvertRawMTextToSimpleChunks(const WCHAR* text, KvsArray<KvSimpleChunk>& chunks);
// The same split reading the text's look as well: \H (a height, or a factor of the current one with a
// trailing "x"), \W (width factor), \Q (oblique angle in degrees), \C (colour index) and \F (font, up
// to "|" or ";"), each ended by ";", set the values of the chunks that follow and leave the text, as do
// the braces; the text-format object gives the values the text sets none of (its text height, its
// colour, its text style's name as the font; width factor 1, oblique 0). A code whose value does not
// read is dropped without effect. S_OK; E_POINTER for a null text or format object.
KVS_KVXCTL_API HRESULT ConvertRawMTextToSimpleChunks(const WCHAR* text, KvsArray<KvSimpleChunk>& chunks,
                                                     IKvFormattedText* format);

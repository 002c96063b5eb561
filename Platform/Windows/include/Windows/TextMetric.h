// The one text metric of the stand-ins: what GDI text extents and the host's text sizes are measured by.
//
// Implementation notes: no font is read. Every character is 0.6 × height wide (times the width factor);
// a text of n lines is n × height high, and one line starts 5/3 × height × line spacing below the one
// before it. In format-code mode the multiline-text codes are stripped first:
//   - braces group and count nothing; \{ \} \\ are the characters themselves; \~ is one (hard) space;
//   - \P and a line feed start a new line;
//   - \H \W \A \Q \T \C \c \F \f \p take an argument up to and including their semicolon;
//   - \L \O \K (and \l \o \k) switch a line style on or off and take no argument;
//   - \S<top>[^|/|#]<bottom>; is a stack: its width is that of its longer part at 0.7 × height;
//   - %%p and %%c (either case) are one character each (U+00B1 and U+2300 in the fragment text);
//   - any other backslash pair counts as its two characters.
// A code that runs to the end of the text (no semicolon) ends there: nothing past the text is read.
// In plain mode (GDI) nothing is a code: every character counts, and only a line feed starts a line.
// Characters are counted in code points, so a surrogate pair is one character. Values are used as
// given: a zero height measures zero, and the caller saturates before converting to pixels.
#pragma once

#include <Windows/Types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin {

inline constexpr double kTextCharacterWidth = 0.6;  // × height × width factor, per character
inline constexpr double kTextLinePitch = 5.0 / 3.0; // × height × line spacing, top to top
inline constexpr double kTextStackHeight = 0.7;     // × height, the characters of a stack

// One line of a measured text.
struct TextFragment {
  std::u16string text;  // the line's visible characters; a stack shows as top, separator, bottom
  double width = 0;     // characters × 0.6 × height × width factor (stacks at 0.7 × height)
  double height = 0;    // the text height
  double offset = 0;    // from the first line's top to this line's top: line index × pitch
};

struct TextExtents {
  double width = 0;   // the widest line
  double height = 0;  // lines × height; 0 for an empty text, which has no line
  double pitch = 0;   // 5/3 × height × line spacing
  std::vector<TextFragment> fragments;  // one per line, first line first
};

enum class TextCodes {
  Format,  // multiline-text format codes are stripped (the host's texts)
  Plain,   // every character counts (GDI)
};

// Measures a text at the given height, width factor and line spacing.
KVS_WINDOWS_API TextExtents MeasureText(std::u16string_view text, double height, double widthFactor = 1.0,
                                        double lineSpacing = 1.0, TextCodes codes = TextCodes::Format);

}  // namespace kvs::standin

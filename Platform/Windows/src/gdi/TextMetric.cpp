// The shared text metric: format codes stripped, lines split, widths from the character count.
#include <Windows/TextMetric.h>

#include <algorithm>

namespace kvs::standin {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The number of code points in a piece of text.
std::size_t CodePoints(std::u16string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++count)
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  return count;
}

bool TakesArgument(char16_t code) { return std::u16string_view(u"HWAQTCcFfp").find(code) != std::u16string_view::npos; }
bool IsLineStyle(char16_t code) { return std::u16string_view(u"LOKlok").find(code) != std::u16string_view::npos; }

// Builds the lines of one text as its characters and stacks are met.
class LineBuilder {
 public:
  LineBuilder(double height, double widthFactor, double pitch)
      : m_characterWidth(kTextCharacterWidth * height * widthFactor), m_height(height), m_pitch(pitch) {}

  void character(std::u16string_view units) {
    current().text += units;
    current().width += m_characterWidth;
  }
  void stack(std::u16string_view top, char16_t separator, std::u16string_view bottom) {
    current().text.append(top);
    if (separator) current().text.append(1, separator).append(bottom);
    current().width += static_cast<double>(std::max(CodePoints(top), CodePoints(bottom))) * m_characterWidth *
                       kTextStackHeight;
  }
  void newLine() {
    current();
    m_lines.push_back(line());
  }
  // The extents; a text that produced nothing has no line.
  TextExtents finish() {
    TextExtents extents;
    extents.pitch = m_pitch;
    extents.fragments = std::move(m_lines);
    for (const TextFragment& fragment : extents.fragments) extents.width = std::max(extents.width, fragment.width);
    extents.height = static_cast<double>(extents.fragments.size()) * m_height;
    return extents;
  }

 private:
  TextFragment line() const {
    TextFragment fragment;
    fragment.height = m_height;
    fragment.offset = static_cast<double>(m_lines.size()) * m_pitch;
    return fragment;
  }
  TextFragment& current() {
    if (m_lines.empty()) m_lines.push_back(line());
    return m_lines.back();
  }

  double m_characterWidth;
  double m_height;
  double m_pitch;
  std::vector<TextFragment> m_lines;
};

// The units of the character starting at `at` (two for a surrogate pair).
std::size_t CharacterLength(std::u16string_view text, std::size_t at) {
  if (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) return 2;
  return 1;
}

// The end of a code's argument: just past its semicolon, or the end of the text.
std::size_t ArgumentEnd(std::u16string_view text, std::size_t from) {
  const std::size_t semicolon = text.find(u';', from);
  return semicolon == std::u16string_view::npos ? text.size() : semicolon + 1;
}

// A stack's body "top<sep>bottom" (the text between \S and its semicolon); without a separator all of it
// is the top.
void AddStack(LineBuilder& lines, std::u16string_view body) {
  const std::size_t split = body.find_first_of(u"^/#");
  if (split == std::u16string_view::npos) return lines.stack(body, 0, u"");
  lines.stack(body.substr(0, split), body[split], body.substr(split + 1));
}

// Reads the backslash code at `at`; answers where reading goes on.
std::size_t ReadCode(LineBuilder& lines, std::u16string_view text, std::size_t at) {
  if (at + 1 >= text.size()) {
    lines.character(text.substr(at, 1));
    return at + 1;
  }
  const char16_t code = text[at + 1];
  if (code == u'P') {
    lines.newLine();
    return at + 2;
  }
  if (code == u'\\' || code == u'{' || code == u'}') {
    lines.character(text.substr(at + 1, 1));
    return at + 2;
  }
  if (code == u'~') {
    lines.character(u"\u00A0");
    return at + 2;
  }
  if (IsLineStyle(code)) return at + 2;
  if (code == u'S') {
    const std::size_t end = ArgumentEnd(text, at + 2);
    const std::size_t bodyEnd = (end > at + 2 && text[end - 1] == u';') ? end - 1 : end;
    AddStack(lines, text.substr(at + 2, bodyEnd - (at + 2)));
    return end;
  }
  if (TakesArgument(code)) return ArgumentEnd(text, at + 2);
  lines.character(text.substr(at, 1));
  return at + 1;
}

// %%p and %%c as their signs; nothing when `at` starts neither.
const char16_t* SpecialCharacter(std::u16string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != u'%' || text[at + 1] != u'%') return nullptr;
  switch (text[at + 2]) {
    case u'p':
    case u'P':
      return u"\u00B1";
    case u'c':
    case u'C':
      return u"\u2300";
    default:
      return nullptr;
  }
}

void ReadFormatted(LineBuilder& lines, std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const char16_t unit = text[at];
    if (unit == u'{' || unit == u'}') {
      ++at;
    } else if (unit == u'\n') {
      lines.newLine();
      ++at;
    } else if (unit == u'\\') {
      at = ReadCode(lines, text, at);
    } else if (const char16_t* sign = SpecialCharacter(text, at)) {
      lines.character(sign);
      at += 3;
    } else {
      const std::size_t length = CharacterLength(text, at);
      lines.character(text.substr(at, length));
      at += length;
    }
  }
}

void ReadPlain(LineBuilder& lines, std::u16string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == u'\n') {
      lines.newLine();
      ++at;
      continue;
    }
    const std::size_t length = CharacterLength(text, at);
    lines.character(text.substr(at, length));
    at += length;
  }
}

}  // namespace

TextExtents MeasureText(std::u16string_view text, double height, double widthFactor, double lineSpacing,
                        TextCodes codes) {
  LineBuilder lines(height, widthFactor, kTextLinePitch * height * lineSpacing);
  if (codes == TextCodes::Plain)
    ReadPlain(lines, text);
  else
    ReadFormatted(lines, text);
  return lines.finish();
}

}  // namespace kvs::standin

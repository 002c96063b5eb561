// Profile files: reading, lookup and line-preserving edits.
#include "ProfileFile.h"

#include <Windows/FileReplace.h>
#include <Windows/Strings.h>

#include <fstream>
#include <iterator>

namespace kvs::standin {
namespace {

// Holds a settings file as a list of lines and reads or edits it in place. load picks the encoding
// and line end that save later uses to build the bytes again. No index is kept: each lookup parses
// lines afresh, with findSection giving a header, sectionEnd its limit and findKey the entry
// between them. An edit is therefore seen by the next lookup, but line indexes found before an
// insert or erase no longer hold after it.
bool IsBlank(char16_t ch) {
  return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\v' || ch == u'\f';
}

// The result is a view into the caller's text and lives no longer than that text; a text of blanks
// alone gives an empty view.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return CompareNoCase(Trim(a), Trim(b)) == 0;
}

// The size test keeps a lone quote from serving as both ends. One pair goes at most, and only if
// both ends match: "a" in double quotes gives a, while a double quote closed by a single one stays
// as it is.
std::u16string_view Unquoted(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

bool StartsWith(const std::string& bytes, std::string_view prefix) {
  // compare stops at the end of bytes, so a file shorter than the mark simply does not match.
  return bytes.compare(0, prefix.size(), prefix) == 0;
}

std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Low byte first: 0x41 0x04 becomes 0x0441. An odd last byte has no partner and is dropped. The
  // casts to unsigned char keep bytes from 0x80 up from being sign-extended into the other half.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return text;
}

std::string EncodeUtf16Le(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Splits at CR LF, LF or CR; a final line end makes no empty last line.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n' && text[i] != u'\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line after each real
    // one.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace

ProfileFile ProfileFile::load(const std::filesystem::path& file) {
  ProfileFile profile;
  std::ifstream in(file, std::ios::binary);
  if (!in) return profile;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text;
  // The marks are tested on the raw bytes and cut off before decoding, so they never become part
  // of the first line; save puts them back according to m_encoding.
  if (StartsWith(bytes, "\xFF\xFE")) {
    profile.m_encoding = Encoding::Utf16Le;
    text = DecodeUtf16Le(std::string_view(bytes).substr(2));
  } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    profile.m_encoding = Encoding::Utf8Bom;
    text = FromUtf8(std::string_view(bytes).substr(3));
  } else {
    text = FromUtf8(bytes);
  }
  // LF is chosen only when the text has an LF and no CR LF at all. Mixed files, files with lone
  // CRs and files of a single unended line keep the CR LF default.
  if (text.find(u"\r\n") == std::u16string::npos && text.find(u'\n') != std::u16string::npos)
    profile.m_newline = u"\n";
  profile.m_lines = SplitLines(text);
  return profile;
}

bool ProfileFile::save(const std::filesystem::path& file) const {
  std::u16string text;
  // Each line gets a line end, so a last line that had none gains one, and mixed line ends come
  // out uniform.
  for (const std::u16string& line : m_lines) text += line + m_newline;
  std::string bytes;
  if (m_encoding == Encoding::Utf16Le)
    bytes = "\xFF\xFE" + EncodeUtf16Le(text);
  else
    bytes = (m_encoding == Encoding::Utf8Bom ? "\xEF\xBB\xBF" : "") + ToUtf8(text);
  // A crash while writing must not leave the settings half written: replace the file whole.
  return ReplaceFileBytes(file, bytes);
}

std::optional<std::u16string> ProfileFile::value(std::u16string_view section, std::u16string_view key) const {
  std::size_t header = findSection(section);
  if (header == std::u16string::npos) return std::nullopt;
  std::size_t line = findKey(header, key);
  if (line == std::u16string::npos) return std::nullopt;
  // Quotes come off here and not in parse, after the blanks outside them are trimmed, so blanks
  // inside the quotes survive. The copy is needed because the view points into m_lines.
  return std::u16string(Unquoted(parse(m_lines[line]).value));
}

std::vector<std::u16string> ProfileFile::sections() const {
  std::vector<std::u16string> names;
  // Unlike the lookups, this lists a section name again for each header that repeats it.
  for (const std::u16string& line : m_lines)
    if (Parsed parsed = parse(line); parsed.kind == Kind::Section) names.emplace_back(parsed.name);
  return names;
}

std::vector<std::u16string> ProfileFile::keys(std::u16string_view section) const {
  std::vector<std::u16string> names;
  std::size_t header = findSection(section);
  if (header == std::u16string::npos) return names;
  for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
    if (Parsed parsed = parse(m_lines[i]); parsed.kind == Kind::Entry) names.emplace_back(parsed.name);
  return names;
}

void ProfileFile::set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  std::u16string entry = std::u16string(Trim(key)) + u"=" + std::u16string(value);
  std::size_t header = findSection(section);
  if (header == std::u16string::npos) {
    // Puts a blank line between the existing text and the new section, unless the file is empty or
    // already ends in a blank line.
    if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.emplace_back();
    m_lines.push_back(u"[" + std::u16string(Trim(section)) + u"]");
    m_lines.push_back(std::move(entry));
    return;
  }
  if (std::size_t line = findKey(header, key); line != std::u16string::npos) {
    // Keeps the key as the file spells it, not as the caller does. The new line is built apart
    // because the parsed name is a view into the very line being replaced.
    std::u16string replaced = std::u16string(parse(m_lines[line]).name) + u"=" + std::u16string(value);
    m_lines[line] = std::move(replaced);
    return;
  }
  // After the section's last non-blank line, so a blank line before the next section stays there.
  std::size_t at = sectionEnd(header);
  while (at > header + 1 && Trim(m_lines[at - 1]).empty()) --at;
  // With a header at 0, an entry at 1, a blank at 2 and the next header at 3, at falls from 3 to 2
  // and the new entry lands right below the old one. In a section of blanks alone it stops just
  // under the header.
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

// Removes the first match only; if the section repeats the key, the next one becomes the value
// that lookups find.
void ProfileFile::removeKey(std::u16string_view section, std::u16string_view key) {
  std::size_t header = findSection(section);
  if (header == std::u16string::npos) return;
  if (std::size_t line = findKey(header, key); line != std::u16string::npos)
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(line));
}

void ProfileFile::removeSection(std::u16string_view section) {
  // The search starts again after each erase because the indexes have shifted. It ends because
  // each pass removes at least the header; comments and blank lines up to the next header go with
  // it.
  for (std::size_t header = findSection(section); header != std::u16string::npos;
       header = findSection(section))
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
}

// The name and value in the result are views into the line passed in, so they must be used or
// copied before that line changes.
ProfileFile::Parsed ProfileFile::parse(std::u16string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == u';') return {};
  if (line.front() == u'[') {
    // The last bracket closes the name, so "[a]b]" names "a]b" and text behind it is ignored. With
    // no closing bracket the rest of the line is the name: "[a" gives "a".
    std::size_t close = line.rfind(u']');
    std::u16string_view name = line.substr(1, close == std::u16string_view::npos ? close : close - 1);
    return {Kind::Section, Trim(name), {}};
  }
  // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c".
  std::size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) return {};
  return {Kind::Entry, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::size_t ProfileFile::findSection(std::u16string_view section) const {
  for (std::size_t i = 0; i < m_lines.size(); ++i)
    if (Parsed parsed = parse(m_lines[i]); parsed.kind == Kind::Section && SameName(parsed.name, section))
      return i;
  return std::u16string::npos;
}

std::size_t ProfileFile::sectionEnd(std::size_t header) const {
  for (std::size_t i = header + 1; i < m_lines.size(); ++i)
    if (parse(m_lines[i]).kind == Kind::Section) return i;
  return m_lines.size();
}

// header must be a real index: npos + 1 wraps to 0 and would search from the top of the file, so
// callers test findSection's result first.
std::size_t ProfileFile::findKey(std::size_t header, std::u16string_view key) const {
  for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
    if (Parsed parsed = parse(m_lines[i]); parsed.kind == Kind::Entry && SameName(parsed.name, key)) return i;
  return std::u16string::npos;
}

}  // namespace kvs::standin

// One profile (".ini") file in memory: lookup by section and key, and line-preserving edits.
//
// Implementation notes: the file is kept as its lines, so comments, blank lines and the order of
// everything a write does not touch survive a rewrite. Lines are trimmed before they are read: "[name]"
// opens a section, a line starting with ';' is a comment, "key=value" is an entry (both sides trimmed),
// anything else is ignored. Names compare ignoring case; only the first section of a name and the first
// key of a name in it count. The file is read as UTF-8 (with or without a byte-order mark) or as UTF-16LE
// with its mark, and written back in the encoding and line ends it was read with (a new file: UTF-8
// without mark, CR LF line ends).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin {

class ProfileFile {
 public:
  // Reads the file; a missing or unreadable file gives an empty profile.
  static ProfileFile load(const std::filesystem::path& file);
  // Writes the lines back; false when the file cannot be written.
  bool save(const std::filesystem::path& file) const;

  // The value of the first matching key in the first matching section, with one pair of enclosing
  // quotes (double or single) removed; nullopt when the section or key is absent.
  std::optional<std::u16string> value(std::u16string_view section, std::u16string_view key) const;
  // Section names in file order; key names of the first matching section in file order.
  std::vector<std::u16string> sections() const;
  std::vector<std::u16string> keys(std::u16string_view section) const;

  // Replaces the first matching key's value, or appends the key to the section, or appends the section.
  void set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void removeKey(std::u16string_view section, std::u16string_view key);
  // Removes every section of that name with its entries.
  void removeSection(std::u16string_view section);

 private:
  enum class Encoding { Utf8, Utf8Bom, Utf16Le };
  enum class Kind { Other, Section, Entry };
  struct Parsed {
    Kind kind = Kind::Other;
    std::u16string_view name;
    std::u16string_view value;
  };

  static Parsed parse(std::u16string_view line);
  // The line index of the first section's header, or npos.
  std::size_t findSection(std::u16string_view section) const;
  // The end (exclusive) of the section whose header is at index.
  std::size_t sectionEnd(std::size_t header) const;
  std::size_t findKey(std::size_t header, std::u16string_view key) const;

  std::vector<std::u16string> m_lines;
  Encoding m_encoding = Encoding::Utf8;
  std::u16string m_newline = u"\r\n";
};

}  // namespace kvs::standin

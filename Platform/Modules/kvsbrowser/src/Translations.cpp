// Translations to and from files: a CSV file ("key,lang,text", an optional header line of those three
// words) or a database file of the library's schema.
#include <kvsbrowser/KvBrowser.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "Database.h"
#include "Failure.h"
#include "Schema.h"
#include "TemporaryFile.h"

namespace kvs::standin::kvsbrowser {
namespace {

bool IsCsv(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".csv";
}

// One CSV record and the line of the file it starts on (from 1).
struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line;
};

// Splits CSV text into records of fields (quoted fields may hold commas, quotes doubled, line ends).
// False, with *badLine the line the record starts on, when a quoted field is not closed.
bool ParseCsv(const std::string& text, std::vector<CsvRecord>* records, std::size_t* badLine) {
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, any = false;
  std::size_t line = 1, start = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!any && field.empty() && record.empty()) start = line;
    // CR LF, a lone CR and a lone LF each end one line.
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    if (quoted) {
      if (c != '"')
        field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"')
        field += text[++i];
      else
        quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (any || !field.empty()) {
        record.push_back(std::move(field));
        records->push_back({std::move(record), start});
      }
      record.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (quoted) {
    *badLine = start;
    return false;
  }
  if (any || !field.empty()) {
    record.push_back(std::move(field));
    records->push_back({std::move(record), start});
  }
  return true;
}

std::string CsvField(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// True when text is UTF-8: no stray or missing continuation byte, no overlong form, no surrogate,
// nothing beyond U+10FFFF.
bool IsUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The sequence's length, the lead byte's bits and the least code point of that length.
    int length = 1;
    unsigned int code = lead, least = 0;
    if (lead >= 0x80) {
      if (lead < 0xC2 || lead > 0xF4) return false;
      length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      code = lead & (0x7Fu >> length);
      least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    }
    if (text.size() - i < static_cast<std::size_t>(length)) return false;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// Reads the translation rows (key, language, text) of a CSV file, after an optional header line, with
// the line each starts on. False with the reason kept, naming the file and the line at fault.
bool ReadCsvRows(const std::filesystem::path& file, Rows* rows, std::vector<std::string>* places) {
  const std::string named = "the translation file \"" + file.string() + "\"";
  if (RefuseIrregularFile(file)) return FailWithFile("the translation file", file);
  std::ifstream in(file, std::ios::binary);
  if (!in) return FailWithFile("the translation file", file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<CsvRecord> records;
  std::size_t badLine = 0;
  if (!ParseCsv(text, &records, &badLine))
    return Fail("line " + std::to_string(badLine) + " of " + named + ": a quoted field is not closed");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::vector<std::string>& r = records[i].fields;
    if (i == 0 && r == std::vector<std::string>{"key", "lang", "text"}) continue;
    const std::string at = "line " + std::to_string(records[i].line) + " of " + named + ": ";
    if (r.size() != 3)
      return Fail(at + std::to_string(r.size()) + " fields where 3 (key,lang,text) are expected");
    if (r[0].empty() || r[1].empty()) return Fail(at + "the key and the language must not be empty");
    // Text that is not UTF-8 (a file saved in another code set) would be stored as damaged text.
    if (!IsUtf8(r[0]) || !IsUtf8(r[1]) || !IsUtf8(r[2]))
      return Fail(at + "not UTF-8 text (save the file as UTF-8)");
    rows->push_back({Value::Txt(r[0]), Value::Txt(r[1]), Value::Txt(r[2])});
    places->push_back(at);
  }
  return true;
}

bool WriteCsv(const std::filesystem::path& file, const Rows& rows) {
  std::ostringstream text;
  text << "key,lang,text\n";
  for (const Row& r : rows)
    text << CsvField(r[0].bytes) << ',' << CsvField(r[1].bytes) << ',' << CsvField(r[2].bytes) << '\n';
  TemporaryFile temporary(file);
  return temporary.Made() && temporary.Write(text.str()) && temporary.MoveTo();
}

constexpr const char* kSelectTranslations = "SELECT key, lang, text FROM translations ORDER BY key, lang";

}  // namespace

bool Database::ImportTranslations(const std::filesystem::path& file) {
  if (IsReadOnly()) return Fail("the database cannot be written");
  if (IsSource(file)) return false;
  if (!m_db->HasTable("translations")) return Fail(kNotStandards);
  Rows rows;
  std::vector<std::string> places;  // where each row is, for its reason
  if (IsCsv(file)) {
    if (!ReadCsvRows(file, &rows, &places)) return false;
  } else {
    std::unique_ptr<IConnection> source = OpenFileDatabase(file.string(), OpenMode::ReadOnly);
    if (!source) return FailWithFile("the translation file", file);
    if (ReadVersion(*source) == 0 && NoVersionReason(*source) != kNotStandards) {
      Fail(NoVersionReason(*source));
      return FailWithFile("the translation file", file);
    }
    if (ReadVersion(*source) == 0 || !source->HasTable("translations"))
      return Fail("the translation file is " + std::string(kNotStandards));
    if (!source->Run(kSelectTranslations, {}, &rows)) {
      Fail(source->LastError());
      return FailWithFile("the translation file", file);
    }
    for (const Row& r : rows) {
      places.push_back("the translation file \"" + file.string() + "\": ");
      if (!IsUtf8(r[0].bytes) || !IsUtf8(r[1].bytes) || !IsUtf8(r[2].bytes))
        return Fail(places.back() + "the key \"" + r[0].bytes + "\" holds text that is not UTF-8");
    }
  }
  // A key names a folder or an element; one that names nothing would be stored where nothing reads it.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Rows found;
    if (!m_db->Run("SELECT 1 FROM folders WHERE name = ?1 UNION ALL SELECT 1 FROM elements WHERE name = ?1",
                   {rows[i][0]}, &found))
      return Fail(m_db->LastError());
    if (found.empty())
      return Fail(places[i] + "the key \"" + rows[i][0].bytes +
                  "\" names no folder or element of the database");
  }
  if (rows.empty()) Note("nothing to translate");
  std::size_t failed = rows.size();
  const bool done = InTransaction(*m_db, [&] {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (m_db->Run("INSERT INTO translations(key, lang, text) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT(key, lang) DO UPDATE SET text = excluded.text",
                    rows[i]))
        continue;
      failed = i;
      return false;
    }
    return true;
  });
  if (done) return true;
  // The row being stored names its line of the file; a failure to begin or commit names the database.
  if (failed < rows.size()) return Fail(places[failed] + m_db->LastError());
  return Fail("the translations cannot be stored: " + m_db->LastError());
}

bool Database::ExportTranslations(const std::filesystem::path& file) {
  Rows rows;
  if (IsSource(file)) return false;
  if (!m_db->HasTable("translations") || !m_db->Run(kSelectTranslations, {}, &rows))
    return Fail(kNotStandards);
  if (IsCsv(file)) return WriteCsv(file, rows);
  return WriteNewDatabaseFile(file, true, [&](IConnection& out) {
           if (!CreateSchema(out, KVB_CURRENT_VERSION)) return false;
           for (const Row& r : rows)
             if (!out.Run("INSERT INTO translations(key, lang, text) VALUES (?1, ?2, ?3)", r)) return false;
           return true;
         }) == S_OK;
}

}  // namespace kvs::standin::kvsbrowser

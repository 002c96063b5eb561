// Translations to and from files: a CSV file ("key,lang,text", an optional header line of those three
// words) or a database file of the library's schema.
#include "Database.h"

#include "Failure.h"
#include "Schema.h"
#include "TemporaryFile.h"

#include <kvsbrowser/KvBrowser.h>

#include <fstream>
#include <iterator>
#include <sstream>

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
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else quoted = false;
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

// Reads the translation rows (key, language, text) of a CSV file, after an optional header line.
// False with the reason kept, naming the file and the line at fault.
bool ReadCsvRows(const std::filesystem::path& file, Rows* rows) {
  const std::string named = "the translation file \"" + file.string() + "\"";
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
    rows->push_back({Value::Txt(r[0]), Value::Txt(r[1]), Value::Txt(r[2])});
  }
  return true;
}

bool WriteCsv(const std::filesystem::path& file, const Rows& rows) {
  std::ostringstream text;
  text << "key,lang,text\n";
  for (const Row& r : rows) text << CsvField(r[0].bytes) << ',' << CsvField(r[1].bytes) << ',' << CsvField(r[2].bytes) << '\n';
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
  if (IsCsv(file)) {
    if (!ReadCsvRows(file, &rows)) return false;
  } else {
    std::unique_ptr<IConnection> source = OpenFileDatabase(file.string(), OpenMode::ReadOnly, false);
    if (!source) return FailWithFile("the translation file", file);
    if (ReadVersion(*source) == 0 || !source->HasTable("translations") || !source->Run(kSelectTranslations, {}, &rows))
      return Fail("the translation file is " + std::string(kNotStandards));
  }
  return InTransaction(*m_db, [&] {
    for (const Row& r : rows)
      if (!m_db->Run("INSERT INTO translations(key, lang, text) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key, lang) DO UPDATE SET text = excluded.text",
                     r))
        return false;
    return true;
  });
}

bool Database::ExportTranslations(const std::filesystem::path& file) {
  Rows rows;
  if (IsSource(file)) return false;
  if (!m_db->HasTable("translations") || !m_db->Run(kSelectTranslations, {}, &rows)) return Fail(kNotStandards);
  if (IsCsv(file)) return WriteCsv(file, rows);
  return WriteNewDatabaseFile(file, true, [&](IConnection& out) {
           if (!CreateSchema(out, KVB_CURRENT_VERSION)) return false;
           for (const Row& r : rows)
             if (!out.Run("INSERT INTO translations(key, lang, text) VALUES (?1, ?2, ?3)", r)) return false;
           return true;
         }) == S_OK;
}

}  // namespace kvs::standin::kvsbrowser

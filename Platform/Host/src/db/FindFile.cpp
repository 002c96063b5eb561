// AcDbHostApplicationServices::findFile: a file by name over the support path.
#include <Host/AcDb.h>
#include <Host/AcSupportPath.h>
#include <Windows/Kernel.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Gives string literals, which stay valid for the whole run. Hints without an extension of their
// own give empty text, so appending the result leaves the name as it was.
const char16_t* HintExtension(AcDbHostApplicationServices::FindFileHint hint) {
  switch (hint) {
    case AcDbHostApplicationServices::kFontFile:
    case AcDbHostApplicationServices::kCompiledShapeFile:
      return u".shx";
    case AcDbHostApplicationServices::kTrueTypeFontFile:
      return u".ttf";
    case AcDbHostApplicationServices::kPatternFile:
      return u".pat";
    default:
      return u"";
  }
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The name has a folder (or a drive) in it.
bool HasFolder(std::u16string_view name) {
  return std::any_of(name.begin(), name.end(), [](char16_t c) { return IsSeparator(c) || c == u':'; });
}

bool HasExtension(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  // A dot counts only in the last part of the path: "a.b/font" has no extension, "font.shx" has
  // one. A trailing dot counts as well, so "font." gets nothing added.
  return std::none_of(name.begin() + static_cast<std::ptrdiff_t>(dot), name.end(), IsSeparator);
}

bool IsFile(const std::u16string& path) {
  const std::optional<std::filesystem::path> posix = kvs::standin::ToPosixPath(path);
  // The overload taking an error code reports an unreadable or missing path as false instead of
  // throwing.
  std::error_code error;
  return posix && std::filesystem::is_regular_file(*posix, error);
}

// The places to look, in order.
std::vector<std::u16string> Candidates(const std::u16string& name) {
  // A name with a folder or drive is tried exactly as given, and the support path is not read.
  if (HasFolder(name)) return {name};
  std::u16string path;
  kvs::standin::host::readSupportPath(path);
  std::vector<std::u16string> candidates;
  std::size_t start = 0;
  // For "a;b" the start moves from 0 to 2 to 4, which is past the size of 3 and ends the loop.
  // When no semicolon is left, find gives npos, and std::min turns that into the end of the text,
  // so the last folder is not lost.
  while (start <= path.size()) {
    std::size_t end = std::min(path.find(u';', start), path.size());
    std::u16string folder = path.substr(start, end - start);
    start = end + 1;
    // Skips the gaps left by doubled or trailing semicolons, which would otherwise yield the bare
    // name as a candidate.
    if (folder.empty()) continue;
    if (!IsSeparator(folder.back())) folder += u'/';
    candidates.push_back(folder + name);
  }
  return candidates;
}

}  // namespace

Acad::ErrorStatus AcDbHostApplicationServices::findFile(ACHAR* fullPath, int bufferLength, const ACHAR* fileName,
                                                        AcDbDatabase*, FindFileHint hint) {
  if (!fullPath || bufferLength <= 0 || !fileName || !*fileName) return Acad::eInvalidInput;
  std::u16string name = fileName;
  // "txt" with the font hint becomes "txt.shx", and only that form is searched for.
  if (!HasExtension(name)) name += HintExtension(hint);
  for (const std::u16string& candidate : Candidates(name)) {
    if (!IsFile(candidate)) continue;
    // The terminator needs a place too: a path of 10 characters takes a buffer of 11. The first
    // file found decides, so one that does not fit ends the search rather than letting a later
    // folder answer.
    if (candidate.size() >= static_cast<std::size_t>(bufferLength)) return Acad::eInvalidInput;
    std::copy(candidate.begin(), candidate.end(), fullPath);
    fullPath[candidate.size()] = u'\0';
    return Acad::eOk;
  }
  return Acad::eFileNotFound;
}

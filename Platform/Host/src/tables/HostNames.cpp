// Name helpers shared by the symbol tables and dictionaries, and the host's symbol-name check.
#include "tables/HostNames.h"

#include <Host/AcDbSymbolTables.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

namespace kvs::standin::host {

namespace {

// Compares, converts and checks names for the symbol tables and dictionaries. SameName folds the
// letters itself when both names are ASCII and leaves other names to CompareNoCase; acdbSNValid
// tests the length and then each character. View turns null into an empty text, which lets the
// callers here do without a null test.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool Ascii(std::u16string_view text) {
  for (char16_t c : text)
    if (c > 0x7F) return false;
  return true;
}

constexpr std::size_t kMaxSymbolName = 255;
constexpr std::u16string_view kRefusedInNames = u"<>/\\\":;?*,=`";

bool ValidNameCharacter(char16_t c, bool pipeAllowed) {
  if (c < 0x20 || c == 0x7F) return false;
  // The pipe is decided before the refused set is searched, because it alone depends on the
  // caller.
  if (c == u'|') return pipeAllowed;
  return kRefusedInNames.find(c) == std::u16string_view::npos;
}

}  // namespace

bool SameName(std::u16string_view a, std::u16string_view b) {
  // One name outside ASCII is enough to need the full comparison: "straße" and "STRASSE" match
  // with lengths of 6 and 7, so the length test below holds only between ASCII names.
  if (!Ascii(a) || !Ascii(b)) return kvs::standin::CompareNoCase(a, b) == 0;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::u16string_view View(const ACHAR* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

std::string Utf8(std::u16string_view text) { return kvs::standin::ToUtf8(text); }

Acad::ErrorStatus InjectedStatus(std::int64_t value) {
  return value == 0 ? Acad::eInvalidInput : static_cast<Acad::ErrorStatus>(value);
}

Acad::ErrorStatus RefusedAppend(const AcRxObject& container) {
  const auto injected = kvs::testing::faults().check("host.append", Utf8(View(container.isA()->name())));
  return injected ? InjectedStatus(*injected) : Acad::eOk;
}

}  // namespace kvs::standin::host

int acdbSNValid(const ACHAR* name, int pipeAllowed) {
  const std::u16string_view text = kvs::standin::host::View(name);
  // A null name arrives here as an empty text and is refused with it.
  if (text.empty() || text.size() > kvs::standin::host::kMaxSymbolName) return RTERROR;
  for (char16_t c : text)
    if (!kvs::standin::host::ValidNameCharacter(c, pipeAllowed != 0)) return RTERROR;
  return RTNORM;
}

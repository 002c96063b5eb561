// The conversions' questions to the platform's style manager and object manager, and the module's
// standard names.
#include "EntCvt/EntCvtStyleNames.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDbSymbolTables.h>

namespace {

std::u16string ToText(const KvsStringW& text) {
  return std::u16string(static_cast<const WCHAR*>(text), static_cast<std::size_t>(text.GetLength()));
}

kvs::gate::StandardNames DefaultNames() {
  kvs::gate::StandardNames names;
  names[kvs::gate::kStdByBlock] = kvs::gate::kByBlock;
  names[kvs::gate::kStdByLayer] = kvs::gate::kByLayer;
  names[kvs::gate::kStdContinuous] = kvs::gate::kContinuous;
  return names;
}

// Back at the defaults when the module attaches and detaches.
kvs::gate::StandardNames& Names() {
  static kvs::gate::StandardNames names = DefaultNames();
  return names;
}

// The stored names beside their local texts.
constexpr std::pair<std::size_t, std::size_t> kLocalPairs[] = {
    {kvs::gate::kStdByBlock, kvs::gate::kStdLocalByBlock},
    {kvs::gate::kStdByLayer, kvs::gate::kStdLocalByLayer},
    {kvs::gate::kStdContinuous, kvs::gate::kStdLocalContinuous},
};

}  // namespace

bool kvs::gate::EqualNoCase(std::u16string_view a, std::u16string_view b) {
  auto lower = [](char16_t ch) { return ch >= u'A' && ch <= u'Z' ? char16_t(ch - u'A' + u'a') : ch; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

const kvs::gate::StandardNames& kvs::gate::GetStandardNames() { return Names(); }

void kvs::gate::LoadStandardNames(const StandardNames& names) { Names() = names; }

void kvs::gate::ResetStandardNames() { Names() = DefaultNames(); }

std::u16string kvs::gate::ToLocalStandardName(const std::u16string& name) {
  for (const auto& [stored, local] : kLocalPairs) {
    if (!EqualNoCase(name, Names()[stored])) continue;
    return Names()[local].empty() ? name : Names()[local];
  }
  return name;
}

std::u16string kvs::gate::FromLocalStandardName(const std::u16string& name) {
  if (name.empty()) return name;
  for (const auto& [stored, local] : kLocalPairs)
    if (EqualNoCase(name, Names()[local])) return Names()[stored];
  return name;
}

bool kvs::gate::StandardLinetypeName(std::int32_t code, std::u16string& name) {
  name.clear();
  if (!gpKvStyleManager) return false;
  KvsStringW text;
  if (gpKvStyleManager->GetStandardLinetypeName(code, text) != S_OK || text.IsEmpty()) return false;
  name = ToText(text);
  return true;
}

bool kvs::gate::StandardLinetypeCode(const std::u16string& name, std::int32_t& code) {
  code = gpKvStyleManager ? gpKvStyleManager->GetStandardLinetypeIndex(name.c_str()) : 0;
  return code != 0;
}

std::u16string kvs::gate::StandardTextStyleName() {
  return gpKvStyleManager ? ToText(gpKvStyleManager->CurrentTextStyle(true)) : std::u16string();
}

std::int32_t kvs::gate::GenerationValue() { return gpKvObjManager ? gpKvObjManager->GetRefreshStamp() : 0; }

std::u16string kvs::gate::XrefNamePrefix(AcDbDatabase* database) {
  if (!database || database->xrefBlockId().isNull()) return {};
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, database->xrefBlockId(), AcDb::kForRead) != Acad::eOk) return {};
  std::u16string prefix;
  const ACHAR* name = nullptr;
  auto* block = AcDbBlockTableRecord::cast(object);
  if (block && block->isFromExternalReference() && block->getName(name) == Acad::eOk && name) prefix = name;
  object->close();
  return prefix;
}

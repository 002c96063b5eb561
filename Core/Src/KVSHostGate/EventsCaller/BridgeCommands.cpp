// The event bridge's command bookkeeping: recorded names, start modes and command kinds.
#include "EventsCaller/BridgeCommands.h"

#include "Commands/CKvCommandRegistry.h"

#include <KvTyp/KvTyp.h>
#include <Windows/Strings.h>

#include <iterator>

namespace {

// The platform context's name of kind 55: the global prefix of the platform's host command names.
constexpr std::int32_t kGlobalPrefixName = 55;

struct ModeRow {
  const char16_t* name;
  DWORD mode;
};

// The object manager's mode for the commands that need one. "REFEEDIT" is kept beside the host's
// reference-edit command REFEDIT.
constexpr ModeRow kStartModes[] = {
    {u"BLOCK", 8192},        {u"BEDIT", 8192},         {u"BCLOSE", 8192},       {u"BSAVE", 8192},
    {u"INSERT", 8192},       {u"PASTEBLOCK", 8192},    {u"WBLOCK", 8192},       {u"REFEDIT", 0x8000},
    {u"REFEEDIT", 0x8000},   {u"REFCLOSE", 0x8000},    {u"COPY", 128},          {u"CUTCLIP", 256},
    {u"COPYCLIP", 256},      {u"PASTECLIP", 64},       {u"trim", 512},          {u"extend", 512},
    {u"grip_stretch", 2},    {u"stretch", 2},          {u"DROPGEOM", 1024},     {u"grip_popup", 1},
    {u"MIRROR", 0x10000},    {u"ARRAYRECT", 0x10000},  {u"ARRAYPOLAR", 0x10000}, {u"ARRAYPATH", 0x10000},
    {u"chspace", 0x20000},   {u"PUBLISH", 0x80000},
};

constexpr const char16_t* kDimensionCommands[] = {
    u"dimlinear",  u"dim",         u"dim1",      u"qdim",        u"dimaligned",  u"dimhorizontal",
    u"dimvertical", u"dimrotated", u"dimarc",    u"dimordinate", u"dimradius",   u"dimjogged",
    u"dimdiameter", u"dimangular", u"dimbaseline", u"dimcontinue",
};

bool Same(const WCHAR* a, const WCHAR* b) { return lstrcmpiW(a ? a : u"", b) == 0; }

}  // namespace

AcDbDatabase* gpUndoOffDatabase = nullptr;

CString NormaliseCommandName(const WCHAR* hostName) {
  const CString name(hostName ? hostName : u"");
  // An empty name must not reach the registry, whose lookup of an empty name is the current command.
  if (name.IsEmpty()) return name;
  CKvCommandRegistry* registry = gpKvCommandRegistry;
  if (const kvsCmd* record = registry ? registry->FindCommand(name, false) : nullptr)
    if (record->m_dwFlags & KVS_CMD_NO_PREFIX) return name;
  if (!gpKvContext) return name;
  const CString prefix(gpKvContext->GetName(kGlobalPrefixName).GetString());
  const int length = prefix.GetLength();
  if (length > 0 && name.GetLength() > length && _wcsnicmp(name, prefix, std::size_t(length)) == 0)
    return CString(u"kv") + name.Mid(length);
  return name;
}

bool CommandStartMode(const WCHAR* name, DWORD& mode) {
  for (const ModeRow& row : kStartModes) {
    if (!Same(name, row.name)) continue;
    mode = row.mode;
    return true;
  }
  return false;
}

CommandKind KindOfCommand(const WCHAR* name) {
  if (Same(name, u"U") || Same(name, u"UNDO") || Same(name, u"MUNDO")) return CommandKind::kUndo;
  if (Same(name, u"REDO") || Same(name, u"MREDO")) return CommandKind::kRedo;
  return CommandKind::kOrdinary;
}

bool IsDimensionCommand(const WCHAR* hostName) {
  for (const char16_t* name : kDimensionCommands)
    if (Same(hostName, name)) return true;
  return false;
}

void ForgetUndoOffDatabase(const AcDbDatabase* database) {
  if (database && database == gpUndoOffDatabase) gpUndoOffDatabase = nullptr;
}

// The event bridge's command notifications.
#include "EventsCaller/BridgeCommands.h"

#include "Commands/CKvCommandRegistry.h"
#include "EventsCaller/CEventsCaller.h"

#include <KvTyp/KvTyp.h>

namespace {

// The platform context's name of kind 55: the global prefix of the platform's host command names.
constexpr std::int32_t kGlobalPrefixName = 55;

}  // namespace

CString NormaliseCommandName(const WCHAR* hostName) {
  const CString name(hostName ? hostName : u"");
  if (name.IsEmpty()) return name;
  CKvCommandRegistry* registry = gpKvCommandRegistry;
  if (registry && registry->FindCommand(name, false)) return name;
  if (!gpKvContext) return name;
  const CString prefix(gpKvContext->GetName(kGlobalPrefixName).GetString());
  const int length = prefix.GetLength();
  if (length > 0 && name.GetLength() > length && _wcsnicmp(name, prefix, std::size_t(length)) == 0)
    return CString(u"kv") + name.Mid(length);
  return name;
}

void BridgeCommandWillStart(const WCHAR* hostName) {
  gEventsCaller.m_strCommand = NormaliseCommandName(hostName);
  ++gEventsCaller.m_nCommandDepth;
}

void BridgeCommandStopped() {
  if (gEventsCaller.m_nCommandDepth > 0) --gEventsCaller.m_nCommandDepth;
}

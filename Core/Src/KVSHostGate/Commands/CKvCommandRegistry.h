// CKvCommandRegistry: the platform's commands by name, their registration with the host's command stack,
// and the execution of command lines on request of the platform.
//
// Implementation notes: every record is in the names map under its upper-case global name and its
// upper-case local name (no prefixes). Records are the callers' own unless KT's query says the record
// lives in temporary storage; then the registry keeps a copy, which it deletes when it is destroyed.
// Host names carry the platform context's prefixes (text 55 global, 56 local) unless the record's flags
// hold KVS_CMD_NO_PREFIX.
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsMap.h>
#include <MFC/Afx.h>
#include <MFC/AfxTempl.h>

#include <cstdint>
#include <vector>

class AcApDocument;

// Flags of a command record as the registry reads them.
inline constexpr DWORD KVS_CMD_NO_PREFIX = 0x100000;          // names as they are; found at once
inline constexpr DWORD KVS_CMD_KEEP_ACTIVATION = 0x200000;    // switching drawings stays allowed
inline constexpr DWORD KVS_CMD_UNDO_OFF = 0x800000;           // undo recording off while it runs
inline constexpr DWORD KVS_CMD_CLEARED_FLAG = 0x80000000;     // cleared in the caller's record
inline constexpr DWORD KVS_CMD_HOST_FLAGS = 0x600045;         // passed to the host on registration
inline constexpr DWORD KVS_CMD_HELD_BACK_FLAGS = 0xFCFFFFFF;  // passed on a held-back registration

class CKvCommandRegistry {
 public:
  CKvCommandRegistry();
  // Deletes the registry's own copies (nothing is removed from the host).
  ~CKvCommandRegistry();
  CKvCommandRegistry(const CKvCommandRegistry&) = delete;
  CKvCommandRegistry& operator=(const CKvCommandRegistry&) = delete;

  // Keeps the record and registers it with the host (or holds the registration back while context flag
  // bit 24 is set). S_OK; E_INVALIDARG for a null record, an empty global name, or a record without
  // handler that must be copied; E_FAIL when the upper-case global name is registered already (nothing
  // else changes); E_OUTOFMEMORY when no copy can be made. Bit 31 of the caller's flags is cleared.
  HRESULT RegisterCommand(kvsCmd* command);
  // Registers every held-back name with the host, last to first, under the prefixed global name as both
  // names, with the record's flags & KVS_CMD_HELD_BACK_FLAGS and no help. The list is kept.
  void RegisterHeldBackCommands();

  // The record of a name (null or empty: the command name recorded at command start). A record with
  // KVS_CMD_NO_PREFIX is found by its bare name at once; others only with retry, after the global prefix
  // (or "kv" for a two-character prefix) and then the local prefix are removed (product codes 1, 2, 8
  // and 32 only). Null when none.
  kvsCmd* FindCommand(const WCHAR* name, bool retry);

  // Runs or queues a command line in the host's current document (the first document, activated, when
  // none is current; nothing without documents or while context flag bit 24 is set). The first word,
  // without leading underscores, is looked up with retry; a found record is named "_" + [global prefix
  // when addPrefix and the record is prefixed] + its upper-case global name, another word "_" + word
  // (no "_" with noUnderscore). Outside a platform command (no mark on the document, or the cancel
  // flag set), or with noUnderscore, the line is queued with one closing space and the main window gets
  // the focus. Inside one, a found record of a one-word line runs at once with argument; other lines of
  // one to six words go to acedCommandS with CMDECHO 0. The cancel flag is cleared in every case.
  void ExecuteCommand(const WCHAR* commandLine, bool addPrefix, void* argument, bool noUnderscore);

  // The help reference, the further text of the command found with retry (the shared empty text when
  // none), and the record at a position of the registration order (null outside it).
  const KvsStringW& GetCommandHelp(const WCHAR* name);
  const KvsStringW& GetCommandText(const WCHAR* name);
  kvsCmd* GetCommandAt(std::int32_t index) const;

  // The in-command marks: a document carries one while a platform command runs in it.
  void SetInCommand(AcApDocument* document, std::int32_t value);
  bool IsInCommand(AcApDocument* document) const;
  void ClearInCommand(AcApDocument* document);

  // The cancel flag: the next ExecuteCommand queues its command (and clears the flag). The end of every
  // host command clears it too.
  void SetCancel() { m_bCancel = true; }
  bool IsCancelSet() const { return m_bCancel; }
  void ClearCancel() { m_bCancel = false; }

  // For checks: the held-back names, the number of records and of owned copies.
  const KvsArray<KvsStringW>& heldBackNames() const { return m_heldBack; }
  std::int32_t recordCount() const { return m_records.GetSize(); }
  std::int32_t ownedCount() const { return m_owned.GetSize(); }

 private:
  kvsCmd* Lookup(const WCHAR* upperName) const;
  void RegisterWithHost(const kvsCmd& record, const CString& upperGlobal, const CString& upperLocal);
  void QueueLine(AcApDocument* document, KvsStringW text, const std::vector<KvsStringW>& words);
  void RunInCommand(const KvsStringW& text, const std::vector<KvsStringW>& words);

  KvsMap<AcApDocument*, AcApDocument*, std::int32_t, std::int32_t> m_inCommand;
  CMap<CString, const WCHAR*, kvsCmd*, kvsCmd*> m_names;
  KvsArray<KvsStringW> m_heldBack;
  bool m_bCancel = false;
  KvsArray<kvsCmd*, kvsCmd*> m_records;
  KvsArray<kvsCmd*, kvsCmd*> m_owned;
  CString m_unused;
};

// The module's registry: made by CreateCommandRegistry (the module's attach), destroyed by
// DestroyCommandRegistry; null before and after. Tests may point it at a registry of their own.
// Destroying it while a platform command runs only detaches it (gpKvCommandRegistry is null at once);
// it is deleted when the outermost run returns.
extern CKvCommandRegistry* gpKvCommandRegistry;
CKvCommandRegistry* CreateCommandRegistry();
void DestroyCommandRegistry();

// Marks a platform command run for its lifetime, so that a registry ended during the run outlives it.
class CommandRunScope {
 public:
  CommandRunScope();
  // The end of the outermost run deletes the registries ended during it.
  ~CommandRunScope();
  CommandRunScope(const CommandRunScope&) = delete;
  CommandRunScope& operator=(const CommandRunScope&) = delete;
};

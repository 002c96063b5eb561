// Test control of KvTyp: the layer's recording managers and their scripted answers.
//
// The globals gpKvObjManager, gpKvContext and gpKvDefParamManager start at these managers. The KvTyp
// reset (registered on the first use of a manager or of an accessor below) puts the managers back to
// their defaults and installs them in those globals again before each test. Calls are journaled:
//   kvtyp.objmgr:  "GetMode", "SetMode <mode>"
//   kvtyp.context: "GetName <kind>", "getDefParam <id> <standard> <null|ptr>",
//                  "GetDefParam <id> <standard> <default>"
// with integers in decimal.
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdint>
#include <map>

namespace kvs::testing::kvtyp {

// Names by kind. Defaults: 55 "KV" (global command prefix), 56 "KVL" (local command prefix); every
// other kind is empty until a test sets it.
class KVS_KVTYP_API RecordingContext final : public IKvContext {
 public:
  RecordingContext();
  KvsStringW GetName(std::int32_t kind) override;

  void setName(std::int32_t kind, const KvsStringW& name);
  void reset();

 private:
  std::map<std::int32_t, KvsStringW> m_names;
};

// Default parameters from a map (empty by default).
class KVS_KVTYP_API RecordingDefParamManager final : public IKvDefParamManager {
 public:
  std::int32_t getDefParam(std::int32_t id, std::int32_t standard, void* value) override;
  bool GetDefParam(std::int32_t id, std::int32_t standard, std::int32_t defaultValue) override;

  void setParam(std::int32_t id, std::int32_t value);
  void reset();

 private:
  std::map<std::int32_t, std::int32_t> m_values;
};

// The mode word (0 by default).
class KVS_KVTYP_API RecordingObjManager final : public IKvObjManager {
 public:
  DWORD GetMode() override;
  DWORD SetMode(DWORD mode) override;

  // The mode word without a journal entry.
  DWORD mode() const { return m_mode; }
  void setModeWord(DWORD mode) { m_mode = mode; }
  void reset();

 private:
  DWORD m_mode = 0;
};

// The layer's managers (the ones the globals start at).
KVS_KVTYP_API RecordingContext& context();
KVS_KVTYP_API RecordingDefParamManager& defParams();
KVS_KVTYP_API RecordingObjManager& objManager();

}  // namespace kvs::testing::kvtyp

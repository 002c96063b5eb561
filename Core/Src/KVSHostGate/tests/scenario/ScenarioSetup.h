// The scenario tests' setting: the samples registered, one locked working drawing "Drawing1.dwg" with
// layer "0", the three standard linetypes and text style "Standard", and the gate brought up either by
// loading a gate module or by attaching the gate's linked objects; taken down the same way.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcRxApp.h>

#include <IKvObjects.h>
#include <KT/KtObject.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// One way of bringing the gate up: the host's entry messages and the platform's start-up exports.
class GateBringUp {
 public:
  virtual ~GateBringUp() = default;
  // kInitAppMsg, then KVSInit and KVSReInit.
  virtual void Up() = 0;
  // KVSUnInit, then kUnloadAppMsg (and the module unloaded or the objects detached).
  virtual void Down() = 0;
};

// A gate module loaded through the module table by its name ("kvsHostGate2021.dll").
class LoadedGate final : public GateBringUp {
 public:
  explicit LoadedGate(std::u16string module) : m_module(std::move(module)) {}
  void Up() override;
  void Down() override;

 private:
  std::u16string m_module;
  void* m_appId = nullptr;
  HMODULE m_handle = nullptr;
};

// What the gate gives the platform once it is up: which of the platform's manager pointers it set, and
// the factories registered with the object manager ("RegisterFactory" lines of kvtyp.objmgr).
struct GateSnapshot {
  bool nativeGate, documents, styles, transactions;
  std::vector<std::string> factories;
  bool operator==(const GateSnapshot&) const = default;
};

class ScenarioSetup {
 public:
  explicit ScenarioSetup(GateBringUp& gate);
  ~ScenarioSetup();
  ScenarioSetup(const ScenarioSetup&) = delete;
  ScenarioSetup& operator=(const ScenarioSetup&) = delete;

  AcApDocument* document() const { return m_document; }
  // Closes the working drawing now (the gate stays up), as a later session no longer has it open.
  void closeDocument();
  AcDbDatabase* database() const { return m_document ? m_document->database() : nullptr; }
  // What the gate set up, taken when the gate came up.
  const GateSnapshot& snapshot() const { return m_snapshot; }

 private:
  GateBringUp& m_gate;
  AcApDocument* m_document = nullptr;
  GateSnapshot m_snapshot{};
};

}  // namespace kvs::testing::gate

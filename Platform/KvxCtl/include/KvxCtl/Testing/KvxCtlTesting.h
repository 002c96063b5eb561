// Test control of KvxCtl: the scripted answers of the platform object base and of the style manager
// base.
//
// CDbObjectPrototype journals to kvxctl.object:
//   "writeEnabled <flags>", "OnErase", "removeFromDocument", "onSystemEvent <event> <wParam> <lParam>"
//   (flags in hexadecimal, 0x%X; the event and its values in decimal);
// CDbEntityPrototype adds "highlight <0|1> <marker>" (marker 0x%X).
// Their erase, update, removeFromDocument and the entity's geometry queries answer the values set
// here; the KvxCtl reset (registered on first use) clears them before each test.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypXml.h>
#include <KvTyp/Testing/KvTypStyleAnswers.h>
#include <KvxCtl/KvStyleManagerPrototype.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>
#include <Windows/Testing/Script.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing {

// The answer of the next scripted KvxCtl dialog function (AskBackupFile, ChooseDatabase): its code
// (0 entered or chosen, non-zero cancelled) and the text entered (kept only with code 0). The
// dispatcher's method 14 takes one too: the code is its HRESULT, the text its path when that is S_OK.
struct KVS_KVXCTL_API KvxAnswer : ScriptEvent {
  int answer = 1;
  std::u16string text;
  KvxAnswer() = default;
  KvxAnswer(int a, std::u16string t) : answer(a), text(std::move(t)) {}
  const char* kind() const override { return "KvxAnswer"; }
};

namespace kvxctl {
struct KvxEditCall;
}

// The answer of the next KvxCtl editor (KvxCtl/KvxEditors.h): its code (KvEditNativeText: non-zero is
// true; KvInPlaceEdit, KvEditOverrides: the HRESULT; SelectArrowDlg: 0 chosen, with chosenKind as the
// choice),
// and a hook run inside the call with the call's arguments and the native text editor's preview.
struct KVS_KVXCTL_API KvxEditAnswer : ScriptEvent {
  int answer = 0;
  std::int32_t chosenKind = 0;
  std::function<void(const kvxctl::KvxEditCall& call, void (*preview)(void* record))> during;
  const char* kind() const override { return "KvxEditAnswer"; }
};

}  // namespace kvs::testing

namespace kvs::testing::kvxctl {

// One call of a KvxCtl editor with its arguments (those of other functions left at their defaults).
struct KvxEditCall {
  std::string function;  // "KvEditNativeText", "KvInPlaceEdit", "SelectArrowDlg", "KvEditOverrides"
  void* record = nullptr;
  kvsWorkID object;
  KvGePoint3d point;
  POINT at{0, 0};
  std::int32_t kind = 0;
  std::vector<std::int32_t> permitted;
  HWND parent = nullptr;
  CDbObjectPrototype* prototype = nullptr;
  KvDbRedefinitionMap* overrides = nullptr;
};
// The editor calls of the current test, in order (emptied before each test).
KVS_KVXCTL_API std::vector<KvxEditCall>& editCalls();

// The answer of KvCanFrameworkTakeFocus until the reset (TRUE before each test).
KVS_KVXCTL_API void setFrameworkTakesFocus(BOOL answer);

// The servers every database chooser's GetServers answers; empty before each test (the KvxCtl reset)
// and in programs.
KVS_KVXCTL_API std::vector<std::u16string>& databaseServers();

// The event dispatcher (KvxCtl/NativeEventsDispatcher.h): while missing is set,
// GetNativeEventsDispatcher answers null. Off before each test.
struct DispatcherAnswers {
  bool missing = false;
};
KVS_KVXCTL_API DispatcherAnswers& dispatcherAnswers();

struct PrototypeAnswers {
  std::optional<HRESULT> erase;               // default S_OK
  std::optional<HRESULT> update;              // default S_OK when changed, else S_FALSE
  std::optional<HRESULT> removeFromDocument;  // default S_OK
  // write (slot 2) and read (slot 4): an answer set here (a failure, or S_FALSE) is answered in place
  // of writing or reading anything; readThrows makes read throw std::runtime_error before reading.
  // Unset: the block as usual.
  std::optional<HRESULT> write;
  std::optional<HRESULT> read;
  bool readThrows = false;
  std::vector<LONG> updates;                  // m_lStatus as each update (slot 6) found it
};

// The answers every CDbObjectPrototype gives, for the current test.
KVS_KVXCTL_API PrototypeAnswers& prototypeAnswers();

// The answers every CDbEntityPrototype gives, for the current test. A slot with an answer set answers
// it and does nothing else; a success also hands out the values below (box for getBoundingBox, points
// appended for getOsnapPoints and getGripPoints, pieces appended for explode). Unset: the slot works
// from the entity part's list.
struct EntityPrototypeAnswers {
  std::optional<HRESULT> transform;  // any code: S_OK, 0x8000000A, E_ABORT, 0x8004BA1E, E_ACCESSDENIED...
  std::optional<HRESULT> boundingBox;
  std::optional<HRESULT> osnapPoints;
  std::optional<HRESULT> gripPoints;
  std::optional<HRESULT> explode;
  std::optional<kvsBoundBlock> box;
  KvsArray<KvGePoint3d> points;
  kvsGeomEntArray pieces;
  // getContextMenu: when set, answers for the asking entity (the list comes emptied); unset, the list
  // stays empty and the answer is S_FALSE.
  std::function<HRESULT(CDbEntityPrototype& entity, KvsArray<ContextCommandEntry>& commands)> contextMenu;
  // setColor, setLayer, setLineWeight and setLinetype as called, in order: "setColor 0x<word>",
  // "setLayer <name>", "setLineWeight <n>", "setLinetype <code>".
  std::vector<std::string> propertySets;
  // moveGripPoints: when set, answers for the entity in place of moving anything. Every call is kept
  // with its indices, offset, stretch flag and the entity's m_lStatus as the call found it.
  std::function<HRESULT(CDbEntityPrototype& entity)> moveGripPoints;
  struct GripMove {
    std::vector<std::int32_t> indices;
    KvGeVector3d offset;
    bool stretch = false;
    LONG status = 0;
  };
  std::vector<GripMove> gripMoves;
};
KVS_KVXCTL_API EntityPrototypeAnswers& entityPrototypeAnswers();

// The answers of every KvStyleManagerPrototype, for the current test (the KvxCtl reset puts the
// defaults back before each test). The styles part holds the defaults of KvTyp's recording style
// manager (text styles "KvText" and "Standard", scales 1.0, standard linetypes 3, 4, 5, colours by
// layer, lineweights -1, "a/b" scale names), so code tested over either answers alike; SetCurrentScale
// stores its scale there.
struct StyleManagerAnswers {
  kvs::testing::kvtyp::StyleAnswers styles;
  std::u16string standardDimStyle = u"Standard";
  std::u16string unplottedLayer = u"KV_UNPLOTTED";
  std::u16string invisibleLayer = u"KV_INVISIBLE";
  bool dimAssociative = false;
  // The scale list (name, value) and the default scale.
  std::vector<std::pair<std::u16string, double>> scales = {
      {u"1/1", 1.0}, {u"1/2", 0.5}, {u"1/5", 0.2}, {u"1/10", 0.1}, {u"1/100", 0.01}};
  double defaultScale = 1.0;
  // The model units (name, value), the current one and whether they are used.
  std::vector<std::pair<std::u16string, double>> modelUnits = {{u"mm", 1.0}, {u"m", 1000.0}};
  double currentModelUnits = 1.0;
  bool useModelUnits = false;
  // The standard number getStandard answers (none: the argument) and the standards.
  std::optional<std::int32_t> standard;
  std::vector<std::int32_t> standards = {0x8000};
  std::vector<double> textHeights = {2.5, 3.5, 5.0, 7.0, 10.0, 14.0};
  // RTF text → raw text (GetRtfRaw*, SplitRtf, MakeSingleLine); text → native text (ConvertToNative,
  // and back for ConvertFromNative). A text without an entry answers itself.
  std::map<std::u16string, std::u16string> rawTexts;
  std::map<std::u16string, std::u16string> nativeTexts;
  // Every ConvertToNative (toNative, with factor and flags) and ConvertFromNative (with the platform id)
  // call, in order.
  struct NativeCall {
    std::u16string text;
    bool toNative = false;
    double factor = 0.0;
    DWORD flags = 0;
    DWORD platformId = 0;
  };
  std::vector<NativeCall> nativeCalls;
  // What KvTKVLLikeScale answers (journaled to kvxctl.style as "KvTKVLLikeScale <null|ptr> <standard>").
  bool likeScale = true;
  // The XML settings document getXMLSettings answers (none by default); the answers keep it alive.
  std::shared_ptr<KvXmlSettings> xmlSettings;
};
KVS_KVXCTL_API StyleManagerAnswers& styleManagerAnswers();

// The name KvGetUnplottedLayerName answers, for the current test ("KV_UNPLOTTED" again before each test).
struct LayerNameAnswers {
  std::u16string unplotted = u"KV_UNPLOTTED";
};
KVS_KVXCTL_API LayerNameAnswers& layerNameAnswers();

// What KvHatchParamGetInfoString answers, for the current test: the text set here for every
// parameter text, or (unset) the parameter text itself.
struct HatchAnswers {
  std::optional<std::u16string> infoString;
};
KVS_KVXCTL_API HatchAnswers& hatchAnswers();

// KvEntityMonitorPrototype's own inputs (GetEntityAuto, GetAngle, GetDistance, SetCursor) are the
// platform's: they journal to "kvxctl.monitor" ("GetEntityAuto <prompt|null> <filter>",
// "GetAngle <prompt|null>[ base]", "GetDistance <prompt|null>[ base]", "SetCursor <ptr|null>") and answer
// this (E_NOTIMPL after the reset); a successful angle or distance input writes value.
KVS_KVXCTL_API void setMonitorPrototypeAnswer(HRESULT answer, double value = 0.0);

}  // namespace kvs::testing::kvxctl

// The property samples: answers from the per-group table, calls recorded before they are answered.
#include <KvxCtl/Testing/PropertySamples.h>

#include <Windows/Com.h>

#include <utility>

namespace kvs::testing {

namespace {

// Answers property requests from a table of groups that a test fills through PropertyScript::add.
// TestPropertySource and TestPropertyEntity forward their four property calls to their script, so
// both answer by the same rules. A request is first appended to calls and shown to onCall, and
// only then looked up, so the callback can still change the answer. A null name is treated as an
// empty one.
std::u16string Name(const KvsStringW& name) {
  const WCHAR* text = name;
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

// The reference points into the group's vector, and a further add to the same group may move the
// elements, so set the scripted answers before adding more. Names are not checked for duplicates:
// getProperties lists both, but find reaches only the first.
SampleProperty& PropertyScript::add(DWORD group, std::u16string name, const KVSVariant& value,
                                    const KvPropertyInfo& info) {
  SampleProperty property;
  property.name = std::move(name);
  property.value = value;
  property.info = info;
  auto& list = groups[group].properties;
  list.push_back(std::move(property));
  return list.back();
}

SampleProperty* PropertyScript::find(DWORD group, const std::u16string& name) {
  // Looks up with find because groups[group] would create the group just by asking.
  const auto found = groups.find(group);
  if (found == groups.end()) return nullptr;
  for (SampleProperty& property : found->second.properties)
    if (property.name == name) return &property;
  return nullptr;
}

std::vector<PropertyCall> PropertyScript::callsOf(const std::string& operation) const {
  std::vector<PropertyCall> matching;
  for (const PropertyCall& call : calls)
    if (call.operation == operation) matching.push_back(call);
  return matching;
}

void PropertyScript::note(PropertyCall call) {
  calls.push_back(std::move(call));
  // A copy: the callback may make further calls, which grow the record.
  if (onCall) onCall(PropertyCall(calls.back()));
}

HRESULT PropertyScript::getProperties(KvsArray<KvsStringW>& names, DWORD group) {
  note({"getProperties", {}, group, {}});
  const auto found = groups.find(group);
  if (found == groups.end()) return S_OK;
  // Any code but S_OK, S_FALSE included, holds the names back. An unknown group, in contrast, is
  // an empty success.
  if (found->second.listAnswer != S_OK) return found->second.listAnswer;
  for (const SampleProperty& property : found->second.properties)
    names.Add(KvsStringW(property.name.c_str()));
  return S_OK;
}

HRESULT PropertyScript::getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) {
  note({"getProperty", Name(name), group, {}});
  const SampleProperty* property = find(group, Name(name));
  // Only a failure withholds the value, and clears the caller's so that no old one is mistaken for
  // an answer. A scripted S_FALSE still delivers it.
  if (!property || FAILED(property->getAnswer)) {
    value.Clear();
    return property ? property->getAnswer : E_INVALIDARG;
  }
  value = property->value;
  return property->getAnswer;
}

HRESULT PropertyScript::setProperty(const KvsStringW& name, DWORD group, const KVSVariant& value) {
  note({"setProperty", Name(name), group, value});
  SampleProperty* property = find(group, Name(name));
  if (!property) return E_INVALIDARG;
  // A scripted failure leaves the old value in the table, so a later getProperty shows that
  // nothing was set.
  if (SUCCEEDED(property->setAnswer)) property->value = value;
  return property->setAnswer;
}

HRESULT PropertyScript::getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info) {
  note({"getPropertyInfo", Name(name), group, {}});
  const SampleProperty* property = find(group, Name(name));
  if (!property) return E_INVALIDARG;
  // Stricter than getProperty: with S_FALSE the caller's info stays untouched.
  if (property->infoAnswer == S_OK) info = property->info;
  return property->infoAnswer;
}

// ---- TestPropertySource ----

HRESULT TestPropertySource::getProperties(KvsArray<KvsStringW>& names, DWORD group) {
  return script.getProperties(names, group);
}
HRESULT TestPropertySource::getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) {
  return script.getProperty(name, group, value);
}
HRESULT TestPropertySource::setProperty(const KvsStringW& name, DWORD group, const KVSVariant& value) {
  return script.setProperty(name, group, value);
}
HRESULT TestPropertySource::getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info) {
  return script.getPropertyInfo(name, group, info);
}

// ---- TestPropertyEntity ----

TestPropertyEntity::TestPropertyEntity() {
  // Gives each entity an id of its own, so several can be told apart.
  CoCreateGuid(&m_ID.guid);
}

HRESULT TestPropertyEntity::getProperties(KvsArray<KvsStringW>& names, DWORD group) {
  return script.getProperties(names, group);
}
HRESULT TestPropertyEntity::getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) {
  return script.getProperty(name, group, value);
}
HRESULT TestPropertyEntity::setProperty(const KvsStringW& name, DWORD group, const KVSVariant& value) {
  return script.setProperty(name, group, value);
}
HRESULT TestPropertyEntity::getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info) {
  return script.getPropertyInfo(name, group, info);
}
HRESULT TestPropertyEntity::update() {
  // Goes through note, so onCall sees updates in sequence with the property calls. The name is
  // empty and the group 0, as no single property is meant.
  script.note({"update", {}, 0, {}});
  return updateAnswer;
}

}  // namespace kvs::testing

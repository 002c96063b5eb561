// A dictionary of run-time objects by name: the system registry, the class and service dictionaries.
#pragma once

#include <Host/AcRx.h>

#include <map>
#include <string>

namespace kvs::standin::host {

// Implementation notes: entries are kept in name order and not owned. The class dictionary (made with
// classes = true) takes only classes and journals its puts and removals to "host.classes".
class NameDictionary : public AcRxDictionary {
 public:
  explicit NameDictionary(bool classes) : m_classes(classes) {}

  AcRxObject* at(const ACHAR* key) const override;
  AcRxObject* atPut(const ACHAR* key, AcRxObject* object) override;
  AcRxObject* remove(const ACHAR* key) override;
  bool has(const ACHAR* key) const override { return at(key) != nullptr; }
  Adesk::UInt32 numEntries() const override { return static_cast<Adesk::UInt32>(m_entries.size()); }

  // Registry maintenance, not journaled.
  AcRxObject* Find(const std::u16string& key) const;
  void Put(const std::u16string& key, AcRxObject* object) { m_entries[key] = object; }
  void Erase(const std::u16string& key) { m_entries.erase(key); }
  void Clear() { m_entries.clear(); }
  const std::map<std::u16string, AcRxObject*>& Entries() const { return m_entries; }

 private:
  bool m_classes;
  std::map<std::u16string, AcRxObject*> m_entries;
};

}  // namespace kvs::standin::host

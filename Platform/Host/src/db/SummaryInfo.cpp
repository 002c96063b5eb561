// Summary information: the copy handed out by acdbGetSummaryInfo and written back by acdbPutSummaryInfo.
#include <Host/AcDbSummaryInfo.h>

#include "db/DatabaseRegistry.h"
#include "db/HeaderVariables.h"
#include "module/HostReset.h"
#include "tables/HostNames.h"

#include <Host/AcDbXdata.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <new>

namespace kvs::standin::host {

namespace {

using Field = std::u16string SummaryData::*;

Acad::ErrorStatus GiveText(const std::u16string& from, ACHAR*& text) {
  text = acutNewString(from.c_str());
  return text ? Acad::eOk : Acad::eOutOfMemory;
}

class SummaryInfo : public AcDbDatabaseSummaryInfo {
 public:
  SummaryInfo(AcDbDatabase* database, SummaryData data) : m_pDatabase(database), m_data(std::move(data)) {}

  const SummaryData& Data() const { return m_data; }

  Acad::ErrorStatus getTitle(ACHAR*& t) const override { return Get(&SummaryData::title, t); }
  Acad::ErrorStatus setTitle(const ACHAR* t) override { return Set(&SummaryData::title, t); }
  Acad::ErrorStatus getSubject(ACHAR*& t) const override { return Get(&SummaryData::subject, t); }
  Acad::ErrorStatus setSubject(const ACHAR* t) override { return Set(&SummaryData::subject, t); }
  Acad::ErrorStatus getAuthor(ACHAR*& t) const override { return Get(&SummaryData::author, t); }
  Acad::ErrorStatus setAuthor(const ACHAR* t) override { return Set(&SummaryData::author, t); }
  Acad::ErrorStatus getKeywords(ACHAR*& t) const override { return Get(&SummaryData::keywords, t); }
  Acad::ErrorStatus setKeywords(const ACHAR* t) override { return Set(&SummaryData::keywords, t); }
  Acad::ErrorStatus getComments(ACHAR*& t) const override { return Get(&SummaryData::comments, t); }
  Acad::ErrorStatus setComments(const ACHAR* t) override { return Set(&SummaryData::comments, t); }
  Acad::ErrorStatus getLastSavedBy(ACHAR*& t) const override { return Get(&SummaryData::lastSavedBy, t); }
  Acad::ErrorStatus setLastSavedBy(const ACHAR* t) override { return Set(&SummaryData::lastSavedBy, t); }
  Acad::ErrorStatus getRevisionNumber(ACHAR*& t) const override { return Get(&SummaryData::revisionNumber, t); }
  Acad::ErrorStatus setRevisionNumber(const ACHAR* t) override { return Set(&SummaryData::revisionNumber, t); }
  Acad::ErrorStatus getHyperlinkBase(ACHAR*& t) const override { return Get(&SummaryData::hyperlinkBase, t); }
  Acad::ErrorStatus setHyperlinkBase(const ACHAR* t) override { return Set(&SummaryData::hyperlinkBase, t); }

  int numCustomInfo() const override { return static_cast<int>(m_data.custom.size()); }

  Acad::ErrorStatus addCustomSummaryInfo(const ACHAR* key, const ACHAR* value) override {
    if (!key || !value) return Acad::eInvalidInput;
    if (Find(key) >= 0) return Acad::eDuplicateRecordName;
    m_data.custom.emplace_back(key, value);
    return Acad::eOk;
  }
  Acad::ErrorStatus deleteCustomSummaryInfo(int index) override {
    if (!ValidIndex(index)) return Acad::eInvalidInput;
    m_data.custom.erase(m_data.custom.begin() + index);
    return Acad::eOk;
  }
  Acad::ErrorStatus deleteCustomSummaryInfo(const ACHAR* key) override {
    if (!key) return Acad::eInvalidInput;
    const int index = Find(key);
    return index < 0 ? Acad::eKeyNotFound : deleteCustomSummaryInfo(index);
  }
  Acad::ErrorStatus getCustomSummaryInfo(int index, ACHAR*& key, ACHAR*& value) const override {
    key = value = nullptr;
    if (!ValidIndex(index)) return Acad::eInvalidInput;
    const auto& [k, v] = m_data.custom[index];
    if (GiveText(k, key) != Acad::eOk) return Acad::eOutOfMemory;
    if (GiveText(v, value) == Acad::eOk) return Acad::eOk;
    acutDelString(key);
    return Acad::eOutOfMemory;
  }
  Acad::ErrorStatus getCustomSummaryInfo(const ACHAR* key, ACHAR*& value) const override {
    value = nullptr;
    if (!key) return Acad::eInvalidInput;
    const int index = Find(key);
    return index < 0 ? Acad::eKeyNotFound : GiveText(m_data.custom[index].second, value);
  }
  Acad::ErrorStatus setCustomSummaryInfo(int index, const ACHAR* key, const ACHAR* value) override {
    if (!ValidIndex(index) || !key || !value) return Acad::eInvalidInput;
    const int other = Find(key);
    if (other >= 0 && other != index) return Acad::eDuplicateRecordName;
    m_data.custom[index] = {key, value};
    return Acad::eOk;
  }
  Acad::ErrorStatus setCustomSummaryInfo(const ACHAR* key, const ACHAR* value) override {
    if (!key || !value) return Acad::eInvalidInput;
    const int index = Find(key);
    if (index < 0) return Acad::eKeyNotFound;
    m_data.custom[index].second = value;
    return Acad::eOk;
  }

  AcDbDatabase* database() const override { return m_pDatabase; }
  void setDatabase(AcDbDatabase* database) override { m_pDatabase = database; }

 private:
  Acad::ErrorStatus Get(Field field, ACHAR*& text) const { return GiveText(m_data.*field, text); }
  Acad::ErrorStatus Set(Field field, const ACHAR* text) {
    if (!text) return Acad::eInvalidInput;
    m_data.*field = text;
    return Acad::eOk;
  }
  bool ValidIndex(int index) const { return index >= 0 && index < numCustomInfo(); }
  int Find(const ACHAR* key) const {
    auto same = [key](const auto& pair) { return CompareNoCase(pair.first, key) == 0; };
    auto found = std::find_if(m_data.custom.begin(), m_data.custom.end(), same);
    return found == m_data.custom.end() ? -1 : static_cast<int>(found - m_data.custom.begin());
  }

  AcDbDatabase* m_pDatabase;
  SummaryData m_data;
};

}  // namespace

}  // namespace kvs::standin::host

using kvs::standin::host::HeaderVariables;
using kvs::standin::host::SummaryInfo;

void* AcDbDatabaseSummaryInfo::operator new(std::size_t size) noexcept { return acHeapAlloc(nullptr, size); }

void AcDbDatabaseSummaryInfo::operator delete(void* block) noexcept { acHeapFree(nullptr, block); }

Acad::ErrorStatus acdbGetSummaryInfo(AcDbDatabase* database, AcDbDatabaseSummaryInfo*& info) {
  kvs::standin::host::EnsureReset();
  info = nullptr;
  if (!database) return Acad::eInvalidInput;
  const std::string name = kvs::standin::host::DatabaseRegistry::Instance().Name(database);
  if (auto status = kvs::testing::faults().check("host.summaryInfo", name))
    return kvs::standin::host::InjectedStatus(*status);
  info = new SummaryInfo(database, HeaderVariables::Of(database).Summary());
  return info ? Acad::eOk : Acad::eOutOfMemory;
}

Acad::ErrorStatus acdbPutSummaryInfo(const AcDbDatabaseSummaryInfo* info, AcDbDatabase* database) {
  kvs::standin::host::EnsureReset();
  if (!info) return Acad::eInvalidInput;
  if (!database) database = info->database();
  if (!database) return Acad::eInvalidInput;
  auto* ours = dynamic_cast<const SummaryInfo*>(info);
  if (!ours) return Acad::eInvalidInput;
  HeaderVariables::Of(database).Summary() = ours->Data();
  kvs::testing::record("host.events", "putSummaryInfo",
                       kvs::standin::host::DatabaseRegistry::Instance().Name(database));
  return Acad::eOk;
}

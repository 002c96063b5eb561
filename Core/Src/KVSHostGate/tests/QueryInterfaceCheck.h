// The check of an object's interface query over a table of ids.
#pragma once

#include <Windows/Types.h>

#include <initializer_list>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

// One id and the part it answers (null: none).
struct QueryRow {
  const char* what;
  IID id;
  void* part;
};

// Each id gives its part with S_OK and one reference taken (given back here), or nothing with
// E_NOINTERFACE and no reference; the object's count ends as it began.
template <class Object>
void ExpectQueryAnswers(Object* object, std::initializer_list<QueryRow> rows) {
  for (const QueryRow& row : rows) {
    SCOPED_TRACE(row.what);
    const ULONG before = object->AddRef() - 1;
    object->Release();
    void* answer = reinterpret_cast<void*>(1);
    const HRESULT hr = object->QueryInterface(row.id, &answer);
    EXPECT_EQ(answer, row.part);
    EXPECT_EQ(hr, row.part ? S_OK : E_NOINTERFACE);
    if (SUCCEEDED(hr)) object->Release();
    EXPECT_EQ(object->AddRef() - 1, before);
    object->Release();
  }
}

}  // namespace kvs::testing::gate

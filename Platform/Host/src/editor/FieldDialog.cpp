// The host's field dialog, answered from the script under the test main.
#include <Host/AcFdUi.h>
#include <Host/Testing/HostTesting.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "db/ObjectAccess.h"

namespace {

std::string WindowName(HWND window) {
  if (!window) return "null";
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return text;
}

}  // namespace

int AcFdUiFieldDialog::DoModal(AcDbField*& field, bool editMode, AcDbDatabase* database) {
  // An insertion starts from null, so the cancelling returns below leave the caller with null
  // instead of a stale pointer.
  if (!editMode) field = nullptr;
  if (editMode && !field) return kCancel;
  // Outside a test there is no script to answer the dialog, so it behaves as cancelled.
  if (!kvs::testing::active()) return kCancel;
  const std::string parent = " parent=" + WindowName(m_parent);
  if (editMode)
    kvs::testing::record("host.ui", "fieldDialog",
                         "edit" + parent + " field=" + kvs::standin::host::ObjectAccess::Name(*field));
  else
    kvs::testing::record("host.ui", "fieldDialog", "insert" + parent + " db=" + kvs::testing::host::databaseName(database));
  const auto answer = kvs::testing::script().take<kvs::testing::host::FieldDialogAnswer>();
  if (answer.answer != kOk) return answer.answer;
  // An insertion hands the caller a newly allocated field through the reference. An edit changes
  // the caller's own field in place, and an empty code in the answer leaves that field as it was.
  if (!editMode)
    field = new AcDbField(answer.code.c_str());
  else if (!answer.code.empty())
    field->setFieldCode(answer.code.c_str());
  return answer.answer;
}

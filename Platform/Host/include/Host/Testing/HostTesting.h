// Test control of the host: documents, the document manager, the host heap and database names.
#pragma once

#include <Host/AcDbFiler.h>

#include <Host/AcAp.h>
#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Windows/Testing/Script.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvs::testing::host {

// Opens a document with a new database (TILEMODE 1) and a window titled with its file name (by default
// "Drawing<n>.dwg", n counting the documents of the test from 1), makes it active and current, and its
// database the working database. No events are sent. Null when the host heap fails.
KVS_HOST_API AcApDocument* openDocument(std::u16string fileName = {});
// Closes the document silently: its window is destroyed and its database deleted. When it was current
// (or active) the first remaining document takes its place; the working database follows the current
// document when it was the closed document's database. A closed document is misuse.
KVS_HOST_API void closeDocument(AcApDocument* document);
// Takes the database away from an open document, which then has none (as after the host lost it); the
// caller deletes the database. The working database becomes none when it was that one. Null for a null
// or closed document.
KVS_HOST_API AcDbDatabase* takeDocumentDatabase(AcApDocument* document);
// The window of a document.
KVS_HOST_API HWND documentWindow(const AcApDocument* document);
// The lines sendStringToExecute queued for the document and nothing has run yet, oldest first.
KVS_HOST_API std::vector<std::u16string> queuedLines(const AcApDocument* document);

// The answer of the next AcApDocManager::appContextOpenDocument: 0 opens the drawing as usual, 2 (the host
// cannot open it now) or 53 (refused) is answered and nothing opens. appContextOpenDocument takes one
// such event whenever the script holds events (an empty script answers 0).
struct OpenDocumentAnswer : kvs::testing::ScriptEvent {
  int status = 0;
  OpenDocumentAnswer() = default;
  explicit OpenDocumentAnswer(int s) : status(s) {}
  const char* kind() const override { return "OpenDocumentAnswer"; }
};
// The answer of the next acedSetColorDialogTrueColor: OK with a colour, or cancel.
struct ColorDialogAnswer : kvs::testing::ScriptEvent {
  bool ok = false;
  AcCmColor color;
  ColorDialogAnswer() = default;  // cancel
  explicit ColorDialogAnswer(const AcCmColor& chosen) : ok(true), color(chosen) {}
  const char* kind() const override { return "ColorDialogAnswer"; }
};
// The answer of the next host field dialog (AcFdUiFieldDialog::DoModal): 1 OK, 2 cancel, or any other
// answer; with 1, the field code the user built (insert mode: the new field's; edit mode: the field's
// new code, none when empty).
struct FieldDialogAnswer : kvs::testing::ScriptEvent {
  int answer = 2;
  std::u16string code;
  FieldDialogAnswer() = default;  // cancel
  explicit FieldDialogAnswer(int a, std::u16string c = {}) : answer(a), code(std::move(c)) {}
  const char* kind() const override { return "FieldDialogAnswer"; }
};
// Removes the document manager for the current test (acDocManager answers null); documents stay open.
KVS_HOST_API void removeDocumentManager();

// The name of a database in journals: "db<n>", n counting the databases made since the test began
// (databases of earlier tests keep their numbers); "null" for none.
KVS_HOST_API std::string databaseName(const AcDbDatabase* database);

// The journal name of an id: "db<n>:<HANDLE>" (hexadecimal handle), "null" for the null id. Also the
// key of the fault points "host.open" and "host.txn.getObject".
KVS_HOST_API std::string idName(const AcDbObjectId& id);
// Every open of the id answers the status ("host.open" keyed by the id).
KVS_HOST_API void failOpen(const AcDbObjectId& id, Acad::ErrorStatus status);
// The document's write locks as the test sets them (0 by default): while the document holds no write
// lock (these or lockDocument's), writes into its database answer 320.
KVS_HOST_API void setDocumentWriteLocks(AcApDocument* document, int count);

// A new proxy (not resident; the caller adds it to a database or deletes it): an AcDbProxyEntity when
// entity is set, else an AcDbProxyObject, keeping the class name given (parent "AcDbEntity" or
// "AcDbObject") and an empty record. Null when the host heap fails.
KVS_HOST_API AcDbObject* makeProxy(bool entity, std::u16string className = u"KvsTestUnreadable");
// A new proxy object (not resident) of the class whose kept record holds the filer's items, ids filed
// by their handles in database: a drawing saved with it files those items under the class, so a test
// can make any record reach the class's reader at the next open. Null when the host heap fails.
KVS_HOST_API AcDbObject* makeProxyWithRecord(std::u16string className, AcDbMemoryDwgFiler& record,
                                             const AcDbDatabase* database);

// The persistent reactors of an object (open or not), in the order added; empty for null.
KVS_HOST_API std::vector<AcDbObjectId> persistentReactors(const AcDbObject* object);

// Sizes of the host-heap blocks allocated and not yet freed, in allocation order.
KVS_HOST_API std::vector<std::uint64_t> liveHeapBlocks();
// Opt-in end-of-test check "host.heap": fail the test when it leaves host-heap blocks it allocated.
KVS_HOST_API void checkHeapBlocksAtEnd();

}  // namespace kvs::testing::host

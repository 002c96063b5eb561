// DXF groups of dictionaries (their entries) and xrecords (their chains).
#include "dxf/DxfFiling.h"
#include "dxf/DxfForm.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbXdata.h>

#include <optional>
#include <string>
#include <vector>

// Files dictionaries and xrecords as DXF groups, each class handling its own subclass section
// after AcDbObject's fields have gone through the parent callback. Both readers gather what they
// read into locals and replace the member only once the whole section has been accepted, so
// refused input leaves the old entries or chain in place.
KVS_HOST_DXF_FORM(AcDbDictionary)
KVS_HOST_DXF_FORM(AcDbXrecord)

using kvs::standin::host::DxfUnreadable;
using kvs::standin::host::ReadDxfAfterParent;
using kvs::standin::host::ReadDxfGroups;
using kvs::standin::host::ReadSubclass;
using kvs::standin::host::WriteDxfAfterParent;

namespace {
constexpr int kEntryKey = 3;
constexpr int kHardOwnerFlag = 280;
constexpr int kMergeStyle = 281;
}  // namespace

Acad::ErrorStatus AcDbDictionary::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbObject::dxfOutFields(filer); },
      [&] {
        filer->writeString(AcDb::kDxfSubclass, u"AcDbDictionary");
        filer->writeInt16(kHardOwnerFlag, 0);
        filer->writeInt16(kMergeStyle, 1);
        // Entries go out as key and id pairs in the order they are held, and the reader depends on
        // each id following its key.
        for (const AcDbDictionaryIterator::Entry& entry : m_entries) {
          // An erased object is not written, so its entry would name no object of the file.
          if (entry.id.isErased()) continue;
          filer->writeString(kEntryKey, entry.key);
          filer->writeObjectId(AcDb::kDxfSoftOwnershipId, entry.id);
        }
      });
}

Acad::ErrorStatus AcDbDictionary::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbObject::dxfInFields(filer); },
      [&] {
        if (Acad::ErrorStatus status = ReadSubclass(*filer, u"AcDbDictionary"); status != Acad::eOk)
          return status;
        std::vector<AcDbDictionaryIterator::Entry> read;
        std::optional<std::u16string> key;  // a key waiting for its id
        Acad::ErrorStatus status = ReadDxfGroups(*filer, [&](const resbuf& rb) {
          switch (rb.restype) {
            case kHardOwnerFlag:
            case kMergeStyle:
              // The flag values are not kept, but a flag between a key and its id breaks the pair
              // and is refused.
              return key ? DxfUnreadable(*filer) : Acad::eOk;
            case kEntryKey:
              // Two keys in a row, or a null or empty name, make the section unreadable.
              if (key || !rb.resval.rstring || !*rb.resval.rstring) return DxfUnreadable(*filer);
              key = rb.resval.rstring;
              return Acad::eOk;
            case AcDb::kDxfSoftOwnershipId:
            case AcDb::kDxfHardOwnershipId: {
              if (!key) return DxfUnreadable(*filer);
              AcDbObjectId id;
              id.setFromOldId(rb.resval.rlname[0]);
              read.push_back({std::move(*key), id});
              // Moving the string out leaves the optional engaged, so without this reset the next
              // key would be refused as a second one in a row.
              key.reset();
              return Acad::eOk;
            }
            default:
              return Acad::eNotApplicable;
          }
        });
        // A key that is the last group of the section never got its id.
        if (status == Acad::eOk && key) status = DxfUnreadable(*filer);
        if (status != Acad::eOk) return status;
        assertWriteEnabled();
        m_entries = std::move(read);
        return Acad::eOk;
      });
}

Acad::ErrorStatus AcDbXrecord::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbObject::dxfOutFields(filer); },
      [&] {
        filer->writeString(AcDb::kDxfSubclass, u"AcDbXrecord");
        // Written even when the chain is empty. The reader drops one leading 280, so a chain that
        // itself starts with 280 comes back whole: of 280=1, 280=5 only the first is taken as the
        // flag.
        filer->writeInt16(kHardOwnerFlag, 1);
        filer->writeResBuf(m_pChain);
      });
}

Acad::ErrorStatus AcDbXrecord::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbObject::dxfInFields(filer); },
      [&] {
        if (Acad::ErrorStatus status = ReadSubclass(*filer, u"AcDbXrecord"); status != Acad::eOk)
          return status;
        // The cloning flag comes first when written; everything after it is the chain.
        resbuf rb{};
        Acad::ErrorStatus status = filer->readItem(&rb);
        // The flag may be absent: another group is put back so that the chain does not lose its
        // first item, and the end of the file here just means an empty chain.
        if (status == Acad::eOk && rb.restype != kHardOwnerFlag) status = filer->pushBackItem();
        if (status == Acad::eEndOfFile) status = Acad::eOk;
        if (status != Acad::eOk) return status;
        resbuf* head = nullptr;
        // Points at the link to fill next: the head at first, then the rbnext of the last copy,
        // which keeps the items in order without walking the chain.
        resbuf** tail = &head;
        status = ReadDxfGroups(*filer, [&](const resbuf& item) {
          // A chain keeps text and chunks only for the codes whose kind says so; any other text or chunk
          // would be copied as a bare pointer into the filer's storage.
          const KvsDxfValueType type = kvsDxfValueType(item.restype);
          const KvsRbKind kind = kvsRbKind(item.restype);
          const bool text = type == KvsDxfValueType::kText || type == KvsDxfValueType::kHandle;
          if ((text && kind != KvsRbKind::kText) ||
              (type == KvsDxfValueType::kBinary && kind != KvsRbKind::kBinary))
            return DxfUnreadable(*filer);
          resbuf single = item;
          // Cut off from whatever follows it, so that just this one item is copied.
          single.rbnext = nullptr;
          resbuf* copy = kvsCopyRbChain(&single);
          if (!copy) return Acad::eOutOfMemory;
          *tail = copy;
          tail = &copy->rbnext;
          return Acad::eOk;
        });
        if (status == Acad::eOk) {
          // setFromRbChain takes a reference and so cannot be given an empty chain; the member is
          // cleared directly.
          if (!head) {
            assertWriteEnabled();
            acutRelRb(m_pChain);
            m_pChain = nullptr;
          } else if (setFromRbChain(*head) != Acad::eOk) {
            status = DxfUnreadable(*filer);
          }
        }
        // setFromRbChain stores its own copy, so the chain built here is released on success and
        // failure alike, including one cut short by a bad group.
        acutRelRb(head);
        return status;
      });
}

// The object base's element table and its hatch-boundary transparency.
#include <KvxCtl/KvxCtl.h>

namespace {

// Static storage: an unloaded library leaves nothing behind.
const KvsArray<KvElementOverride> kEmptyElementTable;

}  // namespace

const KvsArray<KvElementOverride>& KvEmptyElementTable() { return kEmptyElementTable; }

const KvsArray<KvElementOverride>& CDbObjectPrototype::elementTable() const {
  return m_hasElementTable ? m_elementTable : kEmptyElementTable;
}

void CDbObjectPrototype::setElementTable(const KvsArray<KvElementOverride>& table) {
  m_elementTable.Copy(table);
  m_hasElementTable = true;
}

void CDbObjectPrototype::removeElementTable() {
  m_elementTable.RemoveAll();
  m_hasElementTable = false;
}

bool KvIsTransparentForHatchBoundary(IKvDbEntity* entity) {
  auto* object = dynamic_cast<CDbObjectPrototype*>(entity);
  return object && object->m_transparentForHatchBoundary;
}

// CDbEntity's host link: the common entity properties written to and taken from a host entity.
#include <CDbEntity.h>

#include <Host/AcDb.h>

HRESULT CDbEntity::writeHostProperties(AcDbEntity* /*pObj*/) { return E_NOTIMPL; }

HRESULT CDbEntity::readHostProperties(AcDbEntity* /*pObj*/) { return E_NOTIMPL; }

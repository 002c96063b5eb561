// The attribute definition of a block and the attribute of a block reference: texts with a tag and an
// invisible flag.
//
// Implementation notes:
// - A tag is a non-empty text without spaces; a setter given another value answers eInvalidInput and
//   changes nothing. A new attribute or definition has an empty tag and is visible.
// - Each class files its tag and invisible flag after the text's data; a tag with a space read back
//   makes the record unreadable (the empty tag of a new object reads back).
#pragma once

#include <Host/AcDbText.h>

#include <string>

// An attribute definition among a block's entities. Registered as "AcDbAttributeDefinition" (DXF
// "ATTDEF").
class KVS_HOST_API AcDbAttributeDefinition : public AcDbText {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition)
  AcDbAttributeDefinition() = default;

  // A copy on the host heap (free it with acutDelString).
  ACHAR* tag() const;
  const ACHAR* tagConst() const { return m_tag.c_str(); }
  Acad::ErrorStatus setTag(const ACHAR* tag);
  bool isInvisible() const { return m_invisible; }
  Acad::ErrorStatus setInvisible(bool invisible);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  std::u16string m_tag;
  bool m_invisible = false;
};

// An attribute owned by a block reference (AcDbBlockReference::appendAttribute). Registered as
// "AcDbAttribute" (DXF "ATTRIB").
class KVS_HOST_API AcDbAttribute : public AcDbText {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAttribute)
  AcDbAttribute() = default;

  // A copy on the host heap (free it with acutDelString).
  ACHAR* tag() const;
  const ACHAR* tagConst() const { return m_tag.c_str(); }
  Acad::ErrorStatus setTag(const ACHAR* tag);
  bool isInvisible() const { return m_invisible; }
  Acad::ErrorStatus setInvisible(bool invisible);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  std::u16string m_tag;
  bool m_invisible = false;
};

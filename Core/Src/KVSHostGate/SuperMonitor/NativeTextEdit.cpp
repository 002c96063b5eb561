// The native text editing: the record filled from the platform text and its host entity, KvxCtl's
// editor with the preview, and the write-back.
#include "SuperMonitor/NativeTextEdit.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/EntCvtPlane.h"
#include "GateUtils/HostAnswers.h"
#include "Managers/IdLinkMap.h"
#include "SuperMonitor/KvxCtlEditors.h"
#include "SuperMonitor/SuperMonitorDecision.h"

#include <IKvDocuments.h>
#include <IKvGeometry.h>
#include <IKvNativeGate.h>
#include <IKvObjects.h>
#include <KvsHostBridge.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbText.h>
#include <Host/AcEd.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using EditNativeTextFn = BOOL (*)(void* record, void (*preview)(void* record));

// A refusal while previewing is reported by the write; the editor goes on.
void Preview(void* record) {
  if (record) (void)ApplyNativeTextEdit(*static_cast<NativeTextEditRecord*>(record));
}

// The host text's own placement, put back after the edit.
struct HostTextState {
  bool multiline = false;
  AcDb::TextHorzMode horizontal = AcDb::kTextLeft;
  AcDb::TextVertMode vertical = AcDb::kTextBase;
  std::u16string contents;
  AcDbMText::AttachmentPoint attachment = AcDbMText::kBottomLeft;
  double height = 0.0;
};

// Fills the record from a host text.
void ReadText(const AcDbText& text, NativeTextEditRecord& record, HostTextState& state) {
  record.text.setWidthFactor(text.widthFactor());
  record.text.setOblique(text.oblique());
  record.position = ac2kv(text.position());
  record.alignmentPoint = ac2kv(text.alignmentPoint());
  state.horizontal = text.horizontalMode();
  state.vertical = text.verticalMode();
  record.justify = 0;
  switch (state.horizontal) {
    case AcDb::kTextLeft:
    case AcDb::kTextCenter:
    case AcDb::kTextRight: record.justify = 1; break;
    case AcDb::kTextAlign: record.aligned = 1; break;
    case AcDb::kTextMid: record.text.setPosition(record.alignmentPoint); break;
    case AcDb::kTextFit:
      record.justify = 1;
      record.fit = 1;
      break;
  }
  if (record.justify && state.vertical == AcDb::kTextBottom) {
    record.justify = 0;
    record.text.setPosition(record.alignmentPoint);
  }
  record.normal = ac2kv(text.normal());
  record.direction = KvGeVector3d(1.0, 0.0, 0.0);
  state.attachment = AcDbMText::kBottomLeft;
  state.height = 0.0;
}

// Fills the record from a multiline text (its fragments are read once it is closed).
void ReadMText(const AcDbMText& text, NativeTextEditRecord& record, HostTextState& state) {
  state.multiline = true;
  const int attachment = text.attachment();
  if (attachment >= AcDbMText::kTopLeft && attachment <= AcDbMText::kBottomRight) record.justify = 1;
  state.contents = text.kvsContents();
  state.height = text.textHeight();
  state.attachment = text.attachment();
  record.normal = ac2kv(text.normal());
  record.direction = ac2kv(text.direction());
  record.frameHeight = text.height();
  record.frameWidth = text.width();
  record.text.setHeight(text.textHeight());
}

// Puts the host entity's own modes (or contents, attachment and height) back before the final write.
// The modes, contents, attachment and height are the host's own; the position and alignment point
// went through the editor and may be refused (reported, false).
bool RestoreHostText(const NativeTextEditRecord& record, const HostTextState& state) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, gIdsManager.getIdByKvsId(record.object), AcDb::kForWrite) != Acad::eOk)
    return true;
  bool taken = true;
  if (auto* text = AcDbText::cast(entity)) {
    (void)text->setHorizontalMode(state.horizontal);
    (void)text->setVerticalMode(state.vertical);
    taken = text->setPosition(kv2ac(record.position)) == Acad::eOk;
    if (state.horizontal == AcDb::kTextAlign || state.horizontal == AcDb::kTextMid ||
        state.horizontal == AcDb::kTextFit || state.vertical == AcDb::kTextBottom)
      taken = text->setAlignmentPoint(kv2ac(record.alignmentPoint)) == Acad::eOk && taken;
  } else if (auto* mtext = AcDbMText::cast(entity)) {
    (void)mtext->setContents(state.contents.c_str());
    (void)mtext->setAttachment(state.attachment);
    (void)mtext->setTextHeight(state.height);
  }
  entity->close();
  RETERRIF3(!taken, E_FAIL, false);
  return true;
}

// The style of the name in the entity's database; null when it cannot be found.
AcDbObjectId StyleOf(const AcDbEntity& entity, const KvsStringW& name) {
  AcDbObjectId id;
  if (FAILED(CEntCvt::GetTextStyleId(id, name.GetString(), entity.database(), false))) return AcDbObjectId();
  return id;
}

// The record written into a host text; false when the host refused one of the edited values (every
// value is still offered, so the text keeps the host's own only where it refused). The modes come from
// constant tables, the style from the text's own drawing.
bool WriteText(AcDbText& text, NativeTextEditRecord& record) {
  const kvsText& source = record.text;
  bool taken = true;
  if (record.justify) {
    AcGePoint3d alignment = kv2ac(source.position());
    if (record.fit) {
      (void)text.setHorizontalMode(AcDb::kTextFit);
      alignment = kv2ac(record.alignmentPoint);
    } else {
      static constexpr AcDb::TextHorzMode kHorizontal[] = {AcDb::kTextLeft, AcDb::kTextCenter, AcDb::kTextRight};
      static constexpr AcDb::TextVertMode kVertical[] = {AcDb::kTextTop, AcDb::kTextVertMid, AcDb::kTextBase};
      if (source.horzMode() >= 0 && source.horzMode() <= 2)
        (void)text.setHorizontalMode(kHorizontal[source.horzMode()]);
      if (source.vertMode() >= 0 && source.vertMode() <= 2)
        (void)text.setVerticalMode(kVertical[source.vertMode()]);
    }
    taken = AllTaken({text.setPosition(kv2ac(source.position())), text.setAlignmentPoint(alignment)});
  } else if (record.aligned) {
    taken = AllTaken(
        {text.setPosition(kv2ac(record.position)), text.setAlignmentPoint(kv2ac(record.alignmentPoint))});
  }
  taken = AllTaken({text.setNormal(kv2ac(record.normal)), text.setRotation(NativeTextRotation(record)),
                    text.setHeight(source.height())}) &&
          taken;
  if (const AcDbObjectId style = StyleOf(text, source.styleName()); !style.isNull())
    (void)text.setTextStyle(style);
  // The record's "the style's" values leave the host text's own.
  if (source.oblique() != kvsText::kObliqueFromStyle)
    taken = text.setOblique(source.oblique()) == Acad::eOk && taken;
  if (source.widthFactor() > 0.0) taken = text.setWidthFactor(source.widthFactor()) == Acad::eOk && taken;
  taken = AllTaken({text.setTextString(source.text().GetString()),
                    text.setColor(CEntCvt::ColorToAc(record.colour))}) &&
          taken;
  if (record.fit || record.aligned) {
    text.adjustAlignment(text.database());
    record.text.setHeight(text.height());
    record.text.setWidthFactor(text.widthFactor());
  }
  return taken;
}

// As WriteText for a multiline text; the attachment comes from a constant table.
bool WriteMText(AcDbMText& text, NativeTextEditRecord& record) {
  const kvsText& source = record.text;
  bool taken = true;
  if (record.contents) taken = text.setContents(source.text().GetString()) == Acad::eOk;
  if (const AcDbObjectId style = StyleOf(text, source.styleName()); !style.isNull())
    (void)text.setTextStyle(style);
  if (!record.keepHeight) taken = text.setTextHeight(source.height()) == Acad::eOk && taken;
  taken =
      AllTaken({text.setNormal(kv2ac(record.normal)), text.setRotation(NativeTextRotation(record)),
                text.setColor(CEntCvt::ColorToAc(record.colour)), text.setLocation(kv2ac(source.position())),
                text.setHeight(record.frameHeight), text.setWidth(record.frameWidth)}) &&
      taken;
  if (record.justify && source.horzMode() >= 0 && source.horzMode() <= 2 && source.vertMode() >= 0 &&
      source.vertMode() <= 2) {
    // Left, centre, right with top, middle, bottom: 1, 4, 7 / 2, 5, 8 / 3, 6, 9.
    const int attachment = 1 + source.horzMode() + 3 * source.vertMode();
    (void)text.setAttachmentMovingLocation(static_cast<AcDbMText::AttachmentPoint>(attachment));
    record.text.setPosition(ac2kv(text.location()));
  }
  return taken;
}

}  // namespace

namespace {

double FullTurn(double angle) { return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle; }

}  // namespace

double NativeTextRotation(const NativeTextEditRecord& record) {
  return FullTurn(kvs::gate::AngleInPlane(kv2ac(record.text.direction()), kv2ac(record.normal)));
}

HRESULT ApplyNativeTextEdit(NativeTextEditRecord& record) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, gIdsManager.getIdByKvsId(record.object), AcDb::kForWrite) != Acad::eOk)
    return S_FALSE;
  bool taken = true;
  if (auto* text = AcDbText::cast(entity)) {
    taken = WriteText(*text, record);
  } else if (auto* mtext = AcDbMText::cast(entity)) {
    taken = WriteMText(*mtext, record);
  }
  entity->downgradeOpen();
  entity->draw();
  entity->close();
  acedUpdateDisplay();
  RETERRIF(!taken, E_FAIL);
  return S_OK;
}

HRESULT EditNativeText(const kvsWorkID& id) {
  MObjPtr<IKvObject> object = PlatformObjectOf(id);
  MComQIPtr<IKvText, &IID_IKvText> platformText(object.p);
  if (!platformText || platformText->getGeometry().geometryType() != KvsEntityGeometry::kText) return E_FAIL;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> dbEntity(object.p);
  if (!dbEntity) return E_FAIL;
  const MComQIPtr<IKvDocument, &IID_IKvDocument> document = dbEntity->getDocument();
  if (!document) return E_FAIL;
  if (document.p->CheckLayerWritable(dbEntity->getLayer().GetString())) return E_ACCESSDENIED;

  NativeTextEditRecord record;
  record.object = id;
  record.text = platformText->getText();
  record.colour = dbEntity->getColor();
  record.scale = dbEntity->getScale();

  HostTextState state;
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, gIdsManager.getIdByKvsId(id), AcDb::kForRead) != Acad::eOk) return E_FAIL;
  if (const auto* text = AcDbText::cast(entity)) {
    ReadText(*text, record, state);
  } else if (const auto* mtext = AcDbMText::cast(entity); mtext && !mtext->hasFields()) {
    ReadMText(*mtext, record, state);
  } else {
    entity->close();
    return E_FAIL;
  }
  entity->close();
  if (state.multiline && gpKvNativeGate) {
    KvsArray<kvsMTextFragment> fragments;
    if (SUCCEEDED(gpKvNativeGate->GetMTextFragments(id, fragments, nullptr)) && fragments.GetSize() > 0) {
      record.text.setOblique(fragments[0].obliqueAngle);
      record.text.setWidthFactor(fragments[0].widthFactor);
    }
  }

  const KvxCtlModule kvxCtl;
  const auto edit = kvxCtl.Export<EditNativeTextFn>("KvEditNativeText");
  if (!edit) return E_FAIL;
  if (edit(&record, &Preview)) {
    record.justify = 0;
    record.aligned = 0;
    if (state.multiline) {
      record.contents = 0;
      record.keepHeight = 1;
    }
    const bool restored = RestoreHostText(record, state);
    const HRESULT applied = ApplyNativeTextEdit(record);
    if (FAILED(applied)) return applied;
    if (!restored) return E_FAIL;
  }
  return S_OK;
}

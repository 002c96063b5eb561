// The raster image definition, the drawing's image dictionary, free names in it, and the test control
// of the pixel sizes that loading gives.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbRasterImage.h>
#include <Host/Testing/ImageTesting.h>
#include <Windows/Testing/Testing.h>

#include "db/ObjectFiling.h"
#include "rx/HostClass.h"
#include "tables/HostNames.h"

#include <cmath>
#include <map>
#include <string>

using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::Unreadable;
using kvs::standin::host::View;

// Keeps an image's source path, pixel size and loaded flag, and looks after the drawing's image
// dictionary. load reads no image file: it looks the source path up in the PixelSizes table, which
// setImagePixelSize fills, so a size must be set there before load is called.
// createImageDictionary relies on imageDictionary to find an existing dictionary first, and
// suggestName proposes a key that is still free in the dictionary it is given.
KVS_HOST_DEFINE_CLASS(AcDbRasterImageDef, AcDbObject, u"IMAGEDEF")

namespace {

constexpr const ACHAR* kImageDictionaryKey = u"ACAD_IMAGE_DICT";

// Pixel sizes by source file name, as tests give them.
std::map<std::u16string, AcGeVector2d>& PixelSizes() {
  static std::map<std::u16string, AcGeVector2d> sizes;
  return sizes;
}

// The file's name without folder and extension.
std::u16string BaseName(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  // Only the last extension goes: "site.v2.png" gives "site.v2". A dot in first place is kept, so
  // ".png" stays ".png" rather than becoming empty.
  const std::size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::u16string(name);
}

// Zero is allowed because load stores (0,0) for a path without a known size, and such a definition
// must still be readable after filing.
bool ValidSize(const AcGeVector2d& size) {
  return std::isfinite(size.x) && std::isfinite(size.y) && size.x >= 0.0 && size.y >= 0.0;
}

}  // namespace

namespace kvs::testing::host {

void setImagePixelSize(const std::u16string& path, double width, double height) {
  // The reset empties the table, so sizes given by one test do not reach the next.
  kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.imageSizes", [] { PixelSizes().clear(); });
  // The key is the path exactly as spelled, case and separators included; load finds it only if
  // setSourceFileName was given the same string.
  PixelSizes()[path] = AcGeVector2d(width, height);
}

}  // namespace kvs::testing::host

Acad::ErrorStatus AcDbRasterImageDef::setSourceFileName(const ACHAR* path) {
  assertWriteEnabled();
  m_data.source = path ? std::u16string(path) : std::u16string();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImageDef::load() {
  assertWriteEnabled();
  const auto found = PixelSizes().find(m_data.source);
  // An unknown path is no error: the definition counts as loaded with size (0,0), and
  // AcDbRasterImage::frameSize then falls back to 1 by 1.
  m_data.size = found != PixelSizes().end() ? found->second : AcGeVector2d(0.0, 0.0);
  m_data.loaded = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImageDef::unload() {
  assertWriteEnabled();
  // The size is kept, so images that refer to this definition keep their pixel scale while it is
  // unloaded.
  m_data.loaded = false;
  return Acad::eOk;
}

// A null id covers each failure alike: no database, a named objects dictionary that does not open,
// or no image entry in it.
AcDbObjectId AcDbRasterImageDef::imageDictionary(AcDbDatabase* database) {
  if (!database) return AcDbObjectId();
  AcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  AcDbObjectId id;
  if (named->getAt(kImageDictionaryKey, id) != Acad::eOk) id.setNull();
  named->close();
  return id;
}

Acad::ErrorStatus AcDbRasterImageDef::createImageDictionary(AcDbDatabase* database, AcDbObjectId& dictionaryId) {
  dictionaryId.setNull();
  if (!database) return Acad::eInvalidInput;
  // This look-up closes the named objects dictionary again before it returns, so it can be opened
  // for writing below.
  dictionaryId = imageDictionary(database);
  if (!dictionaryId.isNull()) return Acad::eOk;
  AcDbDictionary* named = nullptr;
  if (Acad::ErrorStatus status = database->getNamedObjectsDictionary(named, AcDb::kForWrite); status != Acad::eOk)
    return status;
  auto* dictionary = new AcDbDictionary;
  const Acad::ErrorStatus status = named->setAt(kImageDictionaryKey, dictionary, dictionaryId);
  // Once setAt succeeds the database owns the new dictionary and it is only closed here; after a
  // failure it still belongs to this function and must be deleted.
  if (status == Acad::eOk) {
    dictionary->close();
  } else {
    delete dictionary;
    dictionaryId.setNull();
  }
  named->close();
  return status;
}

Acad::ErrorStatus AcDbRasterImageDef::suggestName(const AcDbDictionary* dictionary, const ACHAR* path, ACHAR* name,
                                                  std::size_t nameSize) {
  if (!dictionary || !path || !name) return Acad::eInvalidInput;
  std::u16string base = BaseName(View(path));
  if (base.empty()) base = u"IMAGE";
  std::u16string candidate = base;
  // The number goes straight after the base name and counts up until a key is free: with "site"
  // and "site1" taken, the result is "site2".
  for (unsigned number = 1; dictionary->has(candidate.c_str()); ++number)
    {
    const std::string digits = std::to_string(number);
    candidate = base + std::u16string(digits.begin(), digits.end());
  }
  // nameSize counts characters including the terminator, so "site2" needs 6. A buffer that is too
  // small is left untouched.
  if (candidate.size() + 1 > nameSize) return Acad::eInvalidInput;
  std::copy(candidate.begin(), candidate.end(), name);
  name[candidate.size()] = u'\0';
  return Acad::eOk;
}

std::function<void()> AcDbRasterImageDef::kvsSnapshot() {
  std::function<void()> parent = AcDbObject::kvsSnapshot();
  // Holds a copy of m_data and a plain this pointer, so it can restore the fields only while the
  // object exists.
  return [this, saved = m_data, parent]() {
    m_data = saved;
    if (parent) parent();
  };
}

Acad::ErrorStatus AcDbRasterImageDef::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  // dwgInFields reads these four values in the same order; the two must change together.
  filer->writeString(m_data.source.c_str());
  filer->writeBool(m_data.loaded);
  filer->writeDouble(m_data.size.x);
  filer->writeDouble(m_data.size.y);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbRasterImageDef::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&]() -> Acad::ErrorStatus {
    // Filled locally and moved in at the end, so a short or invalid record leaves m_data
    // unchanged.
    Data d;
    filer->readString(d.source);
    bool loaded = false;
    filer->readBool(&loaded);
    filer->readDouble(&d.size.x);
    filer->readDouble(&d.size.y);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!ValidSize(d.size)) return Unreadable(*filer);
    d.loaded = loaded;
    m_data = std::move(d);
    return Acad::eOk;
  });
}

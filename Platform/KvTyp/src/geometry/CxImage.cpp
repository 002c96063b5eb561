// The list of a body's 3D images.
#include <KvTyp/KvTypImage.h>

// Holds one counted reference to each image in the list, taken on adding and given back by clear,
// which the destructor also runs.
CxImage::CxImage() = default;

CxImage::~CxImage() {
  clear();
}

void CxImage::clear() {
  for (std::int32_t i = 0; i < m_images.GetSize(); ++i) m_images[i]->Release();
  m_images.RemoveAll();
}

Kv3dImage* CxImage::add3dImage() {
  auto* image = new Kv3dImage;
  // The list owns the reference; the returned pointer is borrowed.
  add3dImage(image);
  return image;
}

void CxImage::add3dImage(Kv3dImage* image) {
  if (!image) return;
  image->AddRef();
  m_images.Add(image);
}

std::int32_t CxImage::get3dImagesCount() const {
  return m_images.GetSize();
}

Kv3dImage* CxImage::get3dImage(std::int32_t index) const {
  return index >= 0 && index < m_images.GetSize() ? m_images[index] : nullptr;
}

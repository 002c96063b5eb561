// The framework's resource handle set for a scope and put back when the scope ends, however it ends.
#pragma once

#include <MFC/AfxResource.h>

class ResourceHandleScope {
 public:
  explicit ResourceHandleScope(HINSTANCE resources) : m_previous(AfxGetResourceHandle()) {
    AfxSetResourceHandle(resources);
  }
  ~ResourceHandleScope() { AfxSetResourceHandle(m_previous); }
  ResourceHandleScope(const ResourceHandleScope&) = delete;
  ResourceHandleScope& operator=(const ResourceHandleScope&) = delete;

 private:
  HINSTANCE m_previous;
};

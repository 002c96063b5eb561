// The control library's bodies of IKvDocument slots 42, 45 and 51: a document of the library itself
// keeps no albums, no 3D history and no preview blocks, so each empties its output and answers S_FALSE.
#include <IKvDocuments.h>

HRESULT IKvDocument::getAlbums(MComQIPtr<IKvObject, &IID_IKvObject>& albums) {
  albums.Release();
  return S_FALSE;
}

HRESULT IKvDocument::get3dHistory(MComQIPtr<IKvObject, &IID_IKvObject>& history) {
  history.Release();
  return S_FALSE;
}

HRESULT IKvDocument::GetPreviewBlocksOfDocument(KvsArray<kvsWorkID>& blocks) {
  blocks.RemoveAll();
  return S_FALSE;
}

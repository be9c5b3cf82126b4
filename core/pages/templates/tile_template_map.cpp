/*
 * Passes each lookup to the wrapped map and, on success, returns a new buffer with the value
 * inside a cell mark. The mark travels as part of the value, so it reaches the page where the
 * generator writes that value.
 */
#include "tile_template_map.h"

#include <cstring>

#include "template_stream.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "tile_markup.h"

GXTileTemplateMap::GXTileTemplateMap(IGXStream* stream, IGXTemplateMap* map)
    : m_stream(GXPtr<IGXStream>::Share(stream)), m_map(GXPtr<IGXTemplateMap>::Share(map)) {}

HRESULT GXTileTemplateMap::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTemplateMap, this}});
}

unsigned long GXTileTemplateMap::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTileTemplateMap::Get(const char* name, IGXObject* data, IGXObject* reserved, IGXBuffer** value) {
  if (!value) return GXE_POINTER;
  *value = nullptr;
  if (!m_map) return GX_OK;
  GXPtr<IGXBuffer> inner;
  HRESULT hr = m_map->Get(name, data, reserved, inner.put());
  // An error, or success without a value, is passed on unmarked, so no empty cell appears.
  if (hr != GX_OK || !inner) return hr;
  if (!name || name[0] == '$') {
    *value = inner.detach();
    return GX_OK;
  }
  const std::string cell = gx::tmpl::TileCell(name, gx::tmpl::BufferText(inner.get()));
  GXPtr<IGXBuffer> marked = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!marked) return GX_OK;
  // One byte more than the text, so the terminator from c_str() is copied along.
  if (HRESULT alloc = marked->Alloc(cell.size() + 1); alloc != GX_OK) return alloc;
  std::memcpy(marked->GetAddress(), cell.c_str(), cell.size() + 1);
  *value = marked.detach();
  return GX_OK;
}

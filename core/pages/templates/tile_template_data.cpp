/*
 * Turns the generator's questions about a tile into marks on the output stream, while the wrapped
 * data supplies the answers. IsEmpty opens a tile, MoveNext writes a record or closing mark, and
 * OnNotify closes a tile that stopped early. Marks bypass the generator, so their place in the
 * page depends on the order of these calls. Values and hints go to a private data set without
 * rows.
 */
#include "tile_template_data.h"

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/template.h"
#include "tile_markup.h"

namespace {
constexpr HRESULT GXE_TILEDATA_POINTER = 0x80240014;
constexpr unsigned long kTileNotifyArea = 0x50000;
}  // namespace

using gx::tmpl::SendMark;

GXTileTemplateData::GXTileTemplateData(IGXStream* stream, IGXTemplateData* data)
    : m_stream(GXPtr<IGXStream>::Share(stream)),
      m_data(GXPtr<IGXTemplateData>::Share(data)),
      m_basic(GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic(""))) {}

HRESULT GXTileTemplateData::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_TILEDATA_POINTER;
  *out = nullptr;
  // The wrapped data is asked first for these three, so a map that queries its data argument
  // reaches the caller's rows. When it is null or refuses, the template data face falls back to
  // this object.
  const bool dataFace = iid == IID_IGXHierResultSet || iid == IID_IGXResultSet || iid == IID_IGXTemplateData;
  if (dataFace && m_data && m_data->QueryInterface(iid, out) == GX_OK) return GX_OK;
  if (iid == IID_IGXNotify) {
    *out = static_cast<IGXNotify*>(this);
    AddRef();
    return GX_OK;
  }
  // IUnknown is always answered here, never by the wrapped data, so the object keeps one identity.
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXTemplateData) {
    *out = static_cast<IGXTemplateData*>(this);
    AddRef();
    return GX_OK;
  }
  return m_basic ? m_basic->QueryInterface(iid, out) : GXE_NOINTERFACE;
}

unsigned long GXTileTemplateData::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTileTemplateData::IsEmpty(const char* group, char* isEmpty) {
  if (!isEmpty) return GXE_POINTER;
  *isEmpty = 1;
  if (!m_data) return GXE_NOTAVAILABLE;
  const HRESULT hr = m_data->IsEmpty(group, isEmpty);
  const char* name = group ? group : "";
  SendMark(m_stream.get(), gx::tmpl::TileOpen(name));
  // A failed question also closes the tile at once, so the opening mark just sent is never left
  // without its partner.
  if (hr != GX_OK || *isEmpty) SendMark(m_stream.get(), gx::tmpl::TileClose(name));
  return hr;
}

HRESULT GXTileTemplateData::MoveNext(const char* group) {
  if (!m_data) return GXE_NOTAVAILABLE;
  const HRESULT hr = m_data->MoveNext(group);
  const char* name = group ? group : "";
  // Each call on present data writes exactly one mark: a record mark when a row follows, otherwise
  // the closing one.
  SendMark(m_stream.get(), hr != GX_OK ? gx::tmpl::TileClose(name) : gx::tmpl::TileRecord(name));
  return hr;
}

HRESULT GXTileTemplateData::GetValue(const char* name, IGXBuffer** value) {
  if (!m_basic) {
    if (value) *value = nullptr;
    return GXE_NOTAVAILABLE;
  }
  return m_basic->GetValue(name, value);
}

HRESULT GXTileTemplateData::SetHint(const char* group, unsigned long flags, unsigned long maxRows,
                                    IGXValList* values) {
  return m_basic ? m_basic->SetHint(group, flags, maxRows, values) : GX_OK;
}

HRESULT GXTileTemplateData::OnNotify(IGXObject*, unsigned long kind, unsigned long name, unsigned long,
                                     unsigned long) {
  // The upper half of kind selects the area and the lower half the event: 0x50002 splits into
  // 0x50000 and 2. Other kinds and a null name are ignored with GX_OK.
  const unsigned long low = kind & 0xFFFF;
  if ((kind & 0xFFFF0000ul) == kTileNotifyArea && (low == 1 || low == 2) && name)
    SendMark(m_stream.get(), gx::tmpl::TileClose(reinterpret_cast<const char*>(name)));
  return GX_OK;
}

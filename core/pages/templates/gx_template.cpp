// GXTemplate: the object, its readers and GXCreateTemplate. Parsing is in
// template_parser.cpp, generation in template_generate.cpp.
#include "gx_template.h"

#include <cstring>
#include <new>

#include "copy_text.h"
#include "gx/iids.h"
#include "gx/object.h"

// A null owner is allowed: messages are then dropped and include tags fall back to their body. A
// non-null one is held counted until the destructor.
GXTemplate::GXTemplate(GXTemplateOwner* owner) : m_owner(owner) {
  if (m_owner) m_owner->AddRef();
  m_tags.reserve(32);
}

GXTemplate::~GXTemplate() {
  m_tags.clear();
  if (m_owner) m_owner->Release();
}

HRESULT GXTemplate::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTemplate, this}});
}

unsigned long GXTemplate::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXTemplate::Release() {
  // The count is kept in a local because `m_ref` is gone once the object has deleted itself.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// Null for any implementation of the interface other than this class. No reference is added, so
// the caller must keep its own while using the result.
GXTemplate* GXTemplate::From(IGXTemplate* object) { return dynamic_cast<GXTemplate*>(object); }

HRESULT GXTemplate::SetTagPrefix(const char* prefix) {
  if (!prefix) return GXE_NOTAVAILABLE;
  const size_t length = std::strlen(prefix);
  // A prefix that is too long is refused whole, not cut, and the earlier one stays in force.
  if (length > GX_TMPL_PREFIX_MAX) return GXE_TMPL_INVALID;
  try {
    m_prefix.assign(prefix, length);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT GXTemplate::GetTagPrefix(char* out, unsigned long size) {
  if (!out) return GXE_POINTER;
  gx::tmpl::CopyCut(m_prefix, out, size);
  return GX_OK;
}

HRESULT GXTemplate::GetTemplateSource(unsigned long, char* out, unsigned long size) {
  if (!out) return GXE_POINTER;
  if (!m_source || m_length == 0) return GXE_NOTAVAILABLE;
  // The copy is cut to the caller's size, and a zero byte follows only if there is room: with 10
  // bytes of source, size 11 gives a terminated text, size 10 just the 10 bytes.
  const unsigned long n = size < m_length ? size : m_length;
  std::memcpy(out, m_source.get(), n);
  if (n < size) out[n] = '\0';
  return GX_OK;
}

HRESULT GXTemplate::GetTemplateSourceLength(unsigned long, unsigned long* length) {
  if (!length) return GXE_POINTER;
  *length = m_length;
  return GX_OK;
}

HRESULT GXTemplate::GetTemplateTag(unsigned long index, IGXTemplateTag** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The caller gets a reference of its own and must release it; `m_tags` keeps the one it has. For
  // an index past the end, `out` is already null.
  if (index >= m_tags.size()) return GXE_POINTER;
  *out = GXPtr<GXTemplateTag>(m_tags[index]).detach();
  return GX_OK;
}

HRESULT GXTemplate::GetTemplateTagCount(unsigned long* count) {
  if (!count) return GXE_POINTER;
  *count = m_tags.size();
  return GX_OK;
}

void GXTemplate::AddTag(GXPtr<GXTemplateTag> tag) { m_tags.push_back(std::move(tag)); }

// Positions come from `m_entries`, not from the tag objects; an index past its end gives
// GX_TMPL_NOPOS.
unsigned long GXTemplate::GetTagPosBeg(unsigned long index) const {
  return index < m_entries.size() ? m_entries[index].start : GX_TMPL_NOPOS;
}

unsigned long GXTemplate::GetTagPosEnd(unsigned long index) const {
  return index < m_entries.size() ? m_entries[index].end : GX_TMPL_NOPOS;
}

// Callers see C linkage, so running out of memory is reported as null and not thrown.
extern "C" GX_EXPORT IGXTemplate* GXCreateTemplate() {
  try {
    return new GXTemplate();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

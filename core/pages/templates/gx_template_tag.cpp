// GXTemplateTag: the object and its readers. Attribute parsing is in
// tag_attributes.cpp.
#include "gx_template_tag.h"

#include "copy_text.h"
#include "gx/iids.h"
#include "gx/object.h"

// Only the position and the end mark are fixed here. Type, name and limits keep their defaults
// until ParseTag or SetCell fills them in.
GXTemplateTag::GXTemplateTag(uint32_t start, uint32_t end, bool isEnd)
    : m_start(start), m_end(end), m_isEnd(isEnd) {}

HRESULT GXTemplateTag::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTemplateTag, this}});
}

unsigned long GXTemplateTag::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXTemplateTag::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTemplateTag::GetTagPositionStart(unsigned long* position) {
  if (!position) return GXE_POINTER;
  *position = m_start;
  return GX_OK;
}

HRESULT GXTemplateTag::GetTagPositionEnd(unsigned long* position) {
  if (!position) return GXE_POINTER;
  *position = m_end;
  return GX_OK;
}

HRESULT GXTemplateTag::IsEndTag(char* isEnd) {
  if (!isEnd) return GXE_POINTER;
  *isEnd = m_isEnd ? 1 : 0;
  return GX_OK;
}

// SetCell sets the type code but no type text, so for a short cell `m_type` is empty although
// TypeCode() says cell.
HRESULT GXTemplateTag::GetTagType(char* out, unsigned long size) {
  return gx::tmpl::CopyTagText(m_type, out, size);
}

HRESULT GXTemplateTag::GetTagID(char* out, unsigned long size) {
  return gx::tmpl::CopyTagText(m_id, out, size);
}

// Pairs are collected only while the type is unrecognised and the load flags allow it. For a tag
// with type=x a=1 b=2 the text is a="1";b="2", without the type itself.
HRESULT GXTemplateTag::GetTagAttributes(char* out, unsigned long size) {
  return gx::tmpl::CopyTagText(m_attributes, out, size);
}

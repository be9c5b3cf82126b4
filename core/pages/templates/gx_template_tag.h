// GXTemplateTag: one start or end tag of a parsed template, with the
// attributes its text gave.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/template.h"

class GXTemplateTag final : public IGXTemplateTag {
 public:
  GXTemplateTag(uint32_t start, uint32_t end, bool isEnd);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetTagPositionStart(unsigned long* position) override;
  HRESULT GetTagPositionEnd(unsigned long* position) override;
  HRESULT IsEndTag(char* isEnd) override;
  HRESULT GetTagType(char* out, unsigned long size) override;
  HRESULT GetTagID(char* out, unsigned long size) override;
  HRESULT GetTagAttributes(char* out, unsigned long size) override;

  // Reads the attributes from the tag's text (opening delimiter up to, not
  // including, the closing one). flags are the load flags.
  void ParseTag(std::string_view text, unsigned long flags);
  // Applies one key/value pair; empty keys and values are ignored.
  void ParseAttr(std::string_view key, std::string_view value, unsigned long flags);
  // Short cells get their type and name without attribute text.
  void SetCell(std::string_view id);

  // What generation reads. Texts are empty when the tag has none (an empty
  // attribute value is never taken).
  uint32_t Start() const { return m_start; }
  uint32_t End() const { return m_end; }
  bool IsEnd() const { return m_isEnd; }
  int32_t TypeCode() const { return m_typeCode; }
  const std::string& Type() const { return m_type; }
  const std::string& Id() const { return m_id; }
  const std::string& Value() const { return m_value; }
  const std::string& Default() const { return m_default; }
  const std::string& Attributes() const { return m_attributes; }
  uint32_t Min() const { return m_min; }
  uint32_t Max() const { return m_max; }
  bool Visible() const { return m_visible; }

 private:
  ~GXTemplateTag() = default;
  void CollectAttr(std::string_view key, std::string_view value);

  GXBasic m_ref;
  GXDllLock m_lock;
  uint32_t m_start;
  uint32_t m_end;
  bool m_isEnd;
  int32_t m_typeCode = GX_TMPL_TAG_OTHER;
  std::string m_type;
  std::string m_id;
  std::string m_value;
  std::string m_default;
  std::string m_attributes;
  uint32_t m_min = 0;
  uint32_t m_max = GX_TMPL_NOPOS;  // no limit
  bool m_visible = true;
};

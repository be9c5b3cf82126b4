/*
 * Answers charset queries from a list and a default that are fixed at construction, copying each
 * result into the caller's buffer through CopyText.
 */
#include "locale_table.h"


#include "gx/iids.h"
#include "text_out.h"

namespace gx::nls {

GXNLSLocaleTable::GXNLSLocaleTable(std::vector<GXNLSLocaleCharset> entries,
                                   std::string defaultCharset)
    : m_entries(std::move(entries)), m_default(std::move(defaultCharset)) {}

HRESULT GXNLSLocaleTable::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNLSLocaleTable, this}});
}

HRESULT GXNLSLocaleTable::GetLocaleCharset(const char* locale, char* out, unsigned long size) {
  if (!out) return GXE_POINTER;
  if (size > 0) out[0] = '\0';
  if (!locale) return GXE_NOTAVAILABLE;
  // Names are compared exactly and the first match wins. An entry for "de" does not answer for
  // "de_DE"; a caller wanting that must ask again with the shorter name.
  for (const GXNLSLocaleCharset& e : m_entries)
    if (e.locale == locale) return CopyText(e.charset, out, size);
  return GXE_NOTAVAILABLE;
}

HRESULT GXNLSLocaleTable::GetDefaultCharset(char* out, unsigned long size) {
  if (!out) return GXE_POINTER;
  // An empty default means that none was set, which is reported as an error instead of an empty
  // name.
  if (m_default.empty()) {
    if (size > 0) out[0] = '\0';
    return GXE_NOTAVAILABLE;
  }
  return CopyText(m_default, out, size);
}

}  // namespace gx::nls

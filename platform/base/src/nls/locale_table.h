// The locale table of an environment: file character sets by locale entry.
#pragma once

#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/nls.h"
#include "gx/object.h"

namespace gx::nls {

class GXNLSLocaleTable final : public IGXNLSLocaleTable {
 public:
  GXNLSLocaleTable(std::vector<GXNLSLocaleCharset> entries, std::string defaultCharset);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetLocaleCharset(const char* locale, char* out, unsigned long size) override;
  HRESULT GetDefaultCharset(char* out, unsigned long size) override;

 private:
  ~GXNLSLocaleTable() = default;

  GXBasic m_ref;
  const std::vector<GXNLSLocaleCharset> m_entries;  // never changed: read by any thread
  const std::string m_default;
};

}  // namespace gx::nls

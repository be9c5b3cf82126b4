// GXNLSEnvironment: the language environment of one locale and one operating
// character set. Everything is read at creation and never changes, so one
// environment may be shared by any number of threads.
#pragma once

#include <string>

#include "gx/basic.h"
#include "gx/nls.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "locale_data.h"

namespace gx::nls {

class GXNLSEnvironment final : public IGXNLSEnvironment {
 public:
  // Fails like GXCreateNLSEnvironment.
  static HRESULT Create(const GXNLSSettings& settings, IGXNLSEnvironment** out);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetLocaleName(char* out, unsigned long size) override;
  HRESULT GetCharset(char* out, unsigned long size) override;
  HRESULT GetDefaultFileCharset(char* out, unsigned long size) override;
  bool CanSkipConversion() override;
  HRESULT GetConversionContext(IGXNLSConversionContext** out) override;
  HRESULT GetLocaleTable(IGXNLSLocaleTable** out) override;
  HRESULT GetNumberFormat(GXNLSNumberFormat* out) override;
  HRESULT GetPatternSettings(bool* localSeparators) override;
  HRESULT GetMonthName(unsigned long month, bool abbreviated, uint16_t* out,
                       unsigned long units) override;
  HRESULT GetDayName(unsigned long day, bool abbreviated, uint16_t* out,
                     unsigned long units) override;
  HRESULT GetAMPMDesignator(bool pm, uint16_t* out, unsigned long units) override;
  HRESULT GetDefaultDatePattern(uint16_t* out, unsigned long units) override;

 private:
  GXNLSEnvironment() = default;
  ~GXNLSEnvironment() = default;

  GXBasic m_ref;
  std::string m_locale;
  std::string m_charset;
  std::string m_fileCharset;
  bool m_localPatterns = false;
  bool m_latin1 = false;
  GXNLSNumberFormat m_number{'.', ','};
  GXLocaleData m_data;
  GXPtr<IGXNLSLocaleTable> m_table;
  GXPtr<IGXNLSConversionContext> m_converter;
};

// The one-byte separator written for a locale's separator text in the
// operating character set (see GXNLSNumberFormat).
char SeparatorByte(std::u16string_view separator, const std::string& charset, char fallback);

// Whether a character set name stands for ISO-8859-1.
bool IsLatin1Name(std::string_view charset);

}  // namespace gx::nls

/*
 * Builds an environment from its settings and then answers queries from the stored values. Create
 * checks the charset names, loads the locale data, fills in the defaults and makes the table and
 * the converter, and only then sets the caller's pointer. The getters change none of these values.
 * Texts are copied into the caller's buffer, while the table and the converter are handed out as
 * shared objects with a reference added.
 */
#include "nls_environment.h"

#include <new>

#include "conversion_context.h"
#include "gx/iids.h"
#include "locale_table.h"
#include "text_out.h"

namespace gx::nls {
namespace {

// Every charset the settings name must be usable before the environment is.
bool SettingsCharsetsValid(const GXNLSSettings& s) {
  // An empty name passes because it stands for "not set"; Create or the locale table deals with it
  // later.
  auto ok = [](const std::string& name) { return name.empty() || GXIsCharsetNameValid(name.c_str()); };
  if (!ok(s.charset) || !ok(s.fileCharset) || !ok(s.localeTableDefault)) return false;
  // A locale entry has no default to fall back on, so here an empty charset is refused.
  for (const GXNLSLocaleCharset& e : s.localeCharsets)
    if (e.charset.empty() || !GXIsCharsetNameValid(e.charset.c_str())) return false;
  return true;
}

}  // namespace

HRESULT GXNLSEnvironment::Create(const GXNLSSettings& settings, IGXNLSEnvironment** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!SettingsCharsetsValid(settings)) return GXE_NLS_BADCHARSET;

  // env holds the new object until detach at the end, so an early return below leaves the caller's
  // pointer null.
  GXPtr<GXNLSEnvironment> env = GXPtr<GXNLSEnvironment>::Adopt(new (std::nothrow) GXNLSEnvironment);
  if (!env) return GXE_OUTOFMEMORY;
  if (HRESULT hr = LoadLocaleData(settings.locale, env->m_data); GXFailed(hr)) return hr;

  // The empty name is reported as "C", which matches the locale LoadLocaleData opens for it.
  env->m_locale = settings.locale.empty() ? "C" : settings.locale;
  // The order of these defaults matters: the charset falls back to the codeset just loaded, and
  // the file charset to the resulting charset. For "de_DE" opened as "de_DE.UTF-8" with neither
  // one set, both become "UTF-8".
  env->m_charset = settings.charset.empty() ? env->m_data.codeset : settings.charset;
  env->m_fileCharset = settings.fileCharset.empty() ? env->m_charset : settings.fileCharset;
  env->m_localPatterns = settings.localPatternSeparators;
  // This and the separators below need the resolved charset; the one in the settings may be empty.
  env->m_latin1 = IsLatin1Name(env->m_charset);
  env->m_number.decimal = SeparatorByte(env->m_data.decimal, env->m_charset, '.');
  env->m_number.grouping = SeparatorByte(env->m_data.thousands, env->m_charset, ',');
  env->m_table = GXPtr<IGXNLSLocaleTable>::Adopt(
      new (std::nothrow) GXNLSLocaleTable(settings.localeCharsets, settings.localeTableDefault));
  env->m_converter = GXPtr<IGXNLSConversionContext>::Adopt(new (std::nothrow) GXNLSConversionContext);
  // Both allocations are checked before the environment is handed out, which is why the getters
  // can call AddRef on them without a null test.
  if (!env->m_table || !env->m_converter) return GXE_OUTOFMEMORY;
  *out = env.detach();
  return GX_OK;
}

HRESULT GXNLSEnvironment::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNLSEnvironment, this}});
}

HRESULT GXNLSEnvironment::GetLocaleName(char* out, unsigned long size) {
  return CopyText(m_locale, out, size);
}

HRESULT GXNLSEnvironment::GetCharset(char* out, unsigned long size) {
  return CopyText(m_charset, out, size);
}

HRESULT GXNLSEnvironment::GetDefaultFileCharset(char* out, unsigned long size) {
  return CopyText(m_fileCharset, out, size);
}

bool GXNLSEnvironment::CanSkipConversion() { return m_latin1; }

HRESULT GXNLSEnvironment::GetConversionContext(IGXNLSConversionContext** out) {
  if (!out) return GXE_POINTER;
  // The added reference belongs to the caller, who must release it; the environment keeps its own.
  m_converter->AddRef();
  *out = m_converter.get();
  return GX_OK;
}

HRESULT GXNLSEnvironment::GetLocaleTable(IGXNLSLocaleTable** out) {
  if (!out) return GXE_POINTER;
  m_table->AddRef();
  *out = m_table.get();
  return GX_OK;
}

HRESULT GXNLSEnvironment::GetNumberFormat(GXNLSNumberFormat* out) {
  if (!out) return GXE_POINTER;
  *out = m_number;
  return GX_OK;
}

HRESULT GXNLSEnvironment::GetPatternSettings(bool* localSeparators) {
  if (!localSeparators) return GXE_POINTER;
  *localSeparators = m_localPatterns;
  return GX_OK;
}

HRESULT GXNLSEnvironment::GetMonthName(unsigned long month, bool abbreviated, uint16_t* out,
                                       unsigned long units) {
  if (!out) return GXE_POINTER;
  // Months count from 1 and the arrays from 0, so 12 reads index 11. Without the lower bound,
  // month 0 would wrap to a huge index, the type being unsigned.
  if (month < 1 || month > 12) {
    // The buffer is emptied so that a caller who ignores the error does not read old text; the
    // result of this copy is dropped in favour of the argument error.
    CopyText(u"", out, units);
    return GXE_NLS_BADARG;
  }
  return CopyText(abbreviated ? m_data.abbrevMonths[month - 1] : m_data.months[month - 1], out,
                  units);
}

HRESULT GXNLSEnvironment::GetDayName(unsigned long day, bool abbreviated, uint16_t* out,
                                     unsigned long units) {
  if (!out) return GXE_POINTER;
  // Day 1 is Sunday, as in the stored arrays, so 7 reads index 6, Saturday.
  if (day < 1 || day > 7) {
    CopyText(u"", out, units);
    return GXE_NLS_BADARG;
  }
  return CopyText(abbreviated ? m_data.abbrevDays[day - 1] : m_data.days[day - 1], out, units);
}

HRESULT GXNLSEnvironment::GetAMPMDesignator(bool pm, uint16_t* out, unsigned long units) {
  return CopyText(pm ? m_data.pm : m_data.am, out, units);
}

HRESULT GXNLSEnvironment::GetDefaultDatePattern(uint16_t* out, unsigned long units) {
  return CopyText(m_data.datePattern, out, units);
}

}  // namespace gx::nls

HRESULT GXCreateNLSEnvironment(const GXNLSSettings& settings, IGXNLSEnvironment** out) {
  return gx::nls::GXNLSEnvironment::Create(settings, out);
}

// GXGetFallbackLocalesList: a locale name and its less specific forms, the
// order in which locale directories are searched.
#include <string>
#include <vector>

#include "gx/nls.h"
#include "locale_name.h"

namespace {

// Appends `name` unless it is empty, too long for the callers' slots, or
// already listed.
void AddEntry(std::vector<std::string>& list, const std::string& name) {
  if (name.empty() || name.size() > GX_FALLBACK_LOCALE_MAX) return;
  for (const std::string& e : list)
    if (e == name) return;
  list.push_back(name);
}

// Cuts `name` at the first of `marks`, if any.
std::string CutAt(const std::string& name, const char* marks) {
  return name.substr(0, name.find_first_of(marks));
}

}  // namespace

HRESULT GXGetFallbackLocalesList(const char* locale, std::vector<std::string>& list) {
  list.clear();
  if (!locale) return GXE_POINTER;
  std::string name(locale);
  if (name.empty()) return GX_OK;
  if (!gx::nls::IsPlainLocaleName(name)) return GXE_NLS_BADLOCALE;

  // language[_territory][.codeset][@modifier]: drop the modifier, then the
  // codeset, then the territory.
  AddEntry(list, name);
  AddEntry(list, CutAt(name, "@"));
  AddEntry(list, CutAt(name, ".@"));
  AddEntry(list, CutAt(name, "_.@"));
  return GX_OK;
}

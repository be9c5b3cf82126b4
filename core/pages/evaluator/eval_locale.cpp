/*
 * Keeps a mutex-guarded list of C-library locale objects and applies one to a thread for a scope.
 * Find searches under the lock and lets Add create a locale for a new, acceptable name; refused
 * names and failures lead to Default, which makes its entry on first need. Entries are never
 * removed, so returned pointers stay valid while the list lives.
 */
#include "eval_locale.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Letters, digits and "_", ".", "@", "-", starting with a letter or digit:
// "de_DE", "sr_RS.UTF-8@latin". Never a path or an empty name.
bool IsPlainLocaleName(const std::string& name) {
  if (name.empty() || name.size() > GXLocaleList::kMaxNameLength || !IsAsciiAlnum(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return IsAsciiAlnum(c) || c == '_' || c == '.' || c == '@' || c == '-';
  });
}

locale_t NewLocale(const char* text) { return newlocale(LC_ALL_MASK, text, static_cast<locale_t>(0)); }

}  // namespace

const GXLocale* GXLocaleList::Find(const char* name, bool* added) {
  if (added) *added = false;
  std::lock_guard<std::mutex> lock(m_lock);
  const std::string wanted = name && *name ? name : kDefaultName;
  for (const std::unique_ptr<GXLocale>& l : m_locales)
    if (l->Name() == wanted) return l.get();
  // Default and Add run with m_lock held and must not take it again, since std::mutex is not
  // recursive.
  if (wanted == kDefaultName || !IsPlainLocaleName(wanted)) return Default();
  if (m_locales.size() >= kMaxLocales) return Default();
  return Add(wanted, wanted, added);
}

size_t GXLocaleList::Count() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_locales.size();
}

// With 32 named entries and no default yet, this makes a 33rd.
const GXLocale* GXLocaleList::Default() {
  for (const std::unique_ptr<GXLocale>& l : m_locales)
    if (l->Name() == kDefaultName) return l.get();
  // The default takes its slot even when the list is full, so there is
  // always one to fall back to.
  if (const GXLocale* l = Add(kDefaultName, "", nullptr)) return l;
  return Add(kDefaultName, "C", nullptr);
}

const GXLocale* GXLocaleList::Add(const std::string& name, const std::string& text, bool* added) {
  locale_t handle = NewLocale(text.c_str());
  // Returning null for the default itself keeps Default and Add from calling each other without
  // end.
  if (!handle) return name == kDefaultName ? nullptr : Default();
  const bool hadEntries = !m_locales.empty();
  std::unique_ptr<GXLocale> entry;
  try {
    entry = std::make_unique<GXLocale>(name, handle, text);
  } catch (const std::bad_alloc&) {
    // No GXLocale owns the handle yet, so it is freed by hand.
    freelocale(handle);
    return name == kDefaultName ? nullptr : Default();
  }
  try {
    m_locales.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return name == kDefaultName ? nullptr : Default();  // the entry frees its handle
  }
  if (added) *added = hadEntries;
  return m_locales.back().get();
}

GXThreadLocale::GXThreadLocale(const GXLocale* locale) {
  // uselocale returns the locale it replaces and acts on the calling thread, so the object must be
  // destroyed on the thread that made it.
  if (locale) m_previous = uselocale(locale->Handle());
}

GXThreadLocale::~GXThreadLocale() {
  if (m_previous) uselocale(m_previous);
}

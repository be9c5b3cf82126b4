// GXLocale and the evaluator's locale list: C-library locale objects made
// with newlocale for the names that requests ask for, applied per thread
// with uselocale and never through the process-wide setlocale.
//
// Names come from clients, so the list is bounded: a name that is not a
// plain locale name, that this machine does not have, or that would exceed
// kMaxLocales gives the default locale instead of a new entry.
#pragma once

#include <locale.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GXLocale {
 public:
  // Takes over `handle` (freed with freelocale).
  GXLocale(std::string name, locale_t handle, std::string text)
      : m_name(std::move(name)), m_handle(handle), m_text(std::move(text)) {}
  ~GXLocale() { freelocale(m_handle); }
  GXLocale(const GXLocale&) = delete;
  GXLocale& operator=(const GXLocale&) = delete;

  // The name it was asked for ("de_DE.UTF-8", or "default").
  const std::string& Name() const { return m_name; }
  // The C-library locale name it was made from ("" for the default, which
  // follows the environment's LANG and LC_* variables).
  const std::string& Text() const { return m_text; }
  locale_t Handle() const { return m_handle; }

 private:
  const std::string m_name;
  const locale_t m_handle;
  const std::string m_text;
};

class GXLocaleList {
 public:
  static constexpr size_t kMaxLocales = 32;
  static constexpr size_t kMaxNameLength = 100;
  // The name used when a request names no locale.
  static constexpr const char* kDefaultName = "default";

  GXLocaleList() = default;
  GXLocaleList(const GXLocaleList&) = delete;
  GXLocaleList& operator=(const GXLocaleList&) = delete;

  // The locale of that name (null: the default), made on its first use.
  // `added` is set when a new entry joined a list that was not empty. The
  // entry lives as long as the list.
  const GXLocale* Find(const char* name, bool* added);
  size_t Count() const;

 private:
  const GXLocale* Default();  // under m_lock
  const GXLocale* Add(const std::string& name, const std::string& text, bool* added);

  mutable std::mutex m_lock;
  std::vector<std::unique_ptr<GXLocale>> m_locales;  // oldest first
};

// Makes a locale the calling thread's for one scope (uselocale), restoring
// the one it had. A null locale changes nothing.
class GXThreadLocale {
 public:
  explicit GXThreadLocale(const GXLocale* locale);
  ~GXThreadLocale();
  GXThreadLocale(const GXThreadLocale&) = delete;
  GXThreadLocale& operator=(const GXThreadLocale&) = delete;

 private:
  locale_t m_previous = static_cast<locale_t>(0);
};

#include "password_store.h"

#include <string.h>

#include "password_hash.h"

namespace gx::auth {
namespace {

// The user's entry, found by comparing every name in full, so the time does
// not depend on where (or whether) the name stands. Copies under the lock.
bool Find(const std::vector<UserEntry>& users, std::string_view user, UserEntry* found) {
  bool any = false;
  for (const UserEntry& entry : users) {
    const bool same = EqualInConstantTime(entry.name, user);
    if (same && !any) {
      *found = entry;
      any = true;
    }
  }
  return any;
}

}  // namespace

PasswordStore::PasswordStore(std::string path, AuthLog log) : m_path(std::move(path)), m_log(std::move(log)) {}

void PasswordStore::Take(std::vector<UserEntry> users, std::string dummy) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_users.swap(users);
  m_dummy.swap(dummy);
}

void PasswordStore::Refresh() {
  std::lock_guard<std::mutex> reading(m_reading);
  const FileStamp stamp = StampOf(m_path);
  if (m_read && stamp == m_stamp) return;
  m_read = true;
  m_stamp = stamp;
  std::string text, problem;
  switch (ReadPasswordFile(m_path, &text, &problem)) {
    case FileRead::Missing:
      m_log.Log(MSG_AUTH_FILE_MISSING, GX_SEV_WARNING, m_path, problem);
      Take({}, {});
      return;
    case FileRead::Refused:
      m_log.Log(MSG_AUTH_FILE_REFUSED, GX_SEV_ERROR, m_path, problem);
      Take({}, {});
      return;
    case FileRead::Read:
      break;
  }
  ParsedPasswords parsed = ParsePasswordText(text);
  explicit_bzero(text.data(), text.size());
  for (const SkippedLine& skipped : parsed.skipped)
    m_log.Log(MSG_AUTH_LINE_SKIPPED, GX_SEV_WARNING, m_path, skipped.line, skipped.reason);
  m_log.Log(MSG_AUTH_FILE_READ, GX_SEV_INFO, m_path, parsed.users.size());
  std::string dummy = parsed.users.empty() ? std::string() : DummyHashLike(parsed.users.front().hash);
  Take(std::move(parsed.users), std::move(dummy));
}

bool PasswordStore::Check(std::string_view user, std::string_view password, Rights* rights) {
  *rights = 0;
  Refresh();
  UserEntry entry;
  std::string dummy;
  bool known;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    known = Find(m_users, user, &entry);
    dummy = m_dummy;
  }
  // An unknown user, and every refusal made before any hashing, costs what
  // a known user costs: its password is hashed all the same.
  const bool usable = known && !user.empty() && !password.empty();
  const std::string& against = known ? entry.hash : (dummy.empty() ? DummyPasswordHash() : dummy);
  const bool matches = PasswordMatches(password, against);
  if (!usable || !matches) return false;
  *rights = entry.rights;
  return true;
}

Rights PasswordStore::RightsOf(std::string_view user) {
  Refresh();
  std::lock_guard<std::mutex> hold(m_mutex);
  UserEntry entry;
  return Find(m_users, user, &entry) ? entry.rights : 0;
}

}  // namespace gx::auth

// opinit, olog, ologof, oerhms and the commit calls.
#include "alias_config.h"
#include "call_result.h"
#include "cursor.h"
#include "login.h"
#include "ora_codes.h"
#include "password_hash.h"
#include "registry.h"
#include "sqlite_query.h"
#include "test_hooks.h"

#include <cstring>

using namespace gxoci;

namespace gxoci {
namespace {

// A failed logon leaves no Login that could hold its message, so code and text are kept here for
// the thread. Keeping the code beside the text lets thread_failure refuse the text when it is
// asked about another code.
thread_local int t_failure_code = 0;
thread_local std::string t_failure_text;


// Opens the database of `alias` and checks the user; returns 0 with the
// connection in `db`, or the code the logon answers.
int open_database(const LogonParts& parts, sqlite3*& db) {
  // The error returns below leave db null again, so the caller has nothing to close unless the
  // result is kOk.
  db = nullptr;
  std::string path;
  if (!find_alias(parts.alias, path)) return kUnknownAlias;
  // Without SQLITE_OPEN_CREATE a missing file fails here instead of becoming an empty database.
  // NOMUTEX leaves it to the callers to serialise use of the connection, which they do with the
  // login's mutex.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails. The message is read from it
    // first, because closing the handle ends the message too.
    note_thread_failure(kNameLookup, std::string("TNS:name lookup failure: ") + sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    db = nullptr;
    return kNameLookup;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);  // a read-only file keeps its mode
  sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
  std::string stored;
  {
    SqliteQuery q(db, "SELECT password_hash FROM main.gxoci_users WHERE upper(username) = upper(?1)");
    if (q.ok()) {
      q.text(1, parts.user);
      if (q.step() == SQLITE_ROW) stored = q.column_text(0);
    }
  }
  // A missing user table, an unknown user, an empty hash and a wrong password give the same code,
  // so the answer does not tell them apart.
  if (stored.empty() || !check_password(parts.password, stored)) {
    sqlite3_close_v2(db);
    db = nullptr;
    return kInvalidLogin;
  }
  return kOk;
}

}  // namespace

// Closes every cursor of the login, then the login itself; the caller holds
// the login's lock.
void log_off(const std::shared_ptr<Login>& login, uint64_t id) {
  // The cursors go before the login because Cursor::close does its full cleanup, including the end
  // of a transaction of its own, while the login is still open. The registry is searched by data
  // area, so each id is wrapped in a temporary one.
  for (uint64_t cursor_id : login->cursors) {
    cda_def probe{};
    probe.magic = kCursorMagic;
    probe.handle = cursor_id;
    if (auto cursor = find_cursor(&probe)) cursor->close();
    remove_cursor(cursor_id);
  }
  // Cleared after the loop; erasing inside it would invalidate the iterator the loop runs on.
  login->cursors.clear();
  login->close();
  remove_login(id);
}

int log_on(const LogonParts& parts, std::shared_ptr<Login>& login, uint64_t& id) {
  sqlite3* db = nullptr;
  if (int code = open_database(parts, db)) return code;
  auto made = std::make_shared<Login>(db, parts.user);
  // The Login made here is gone once this returns, so its error text is copied to the thread's
  // record for oerhms.
  if (int code = made->prepare_session()) {
    note_thread_failure(code, made->last_text());
    return code;
  }
  id = add_login(made);
  login = std::move(made);
  return kOk;
}

namespace {

// Runs `body` on the login of `lda` under its lock.
template <typename Body>
int32_t on_login(lda_def* lda, const char* name, uint8_t call, Body body) {
  // With no data area there is nowhere to write an answer, so the code comes back negated. The
  // pending-call test comes before the lock, so such a caller is turned away without waiting for
  // the mutex.
  if (!lda) return -kNotLoggedOn;
  if (int code = enter_call(name)) return answer(lda, code, call);
  auto login = find_login(lda);
  if (!login) return answer(lda, kNotLoggedOn, call);
  if (login->background().busy()) return answer(lda, kWouldBlock, call);  // a non-blocking call is pending
  std::lock_guard lock(login->mutex);
  // Tested again under the lock: another thread may have logged off between find_login and here.
  if (!login->open()) return answer(lda, kNotLoggedOn, call);
  return answer(lda, body(*login), call);
}

}  // namespace

void note_thread_failure(int code, std::string text) {
  t_failure_code = code;
  t_failure_text = std::move(text);
}

// Leaves `text` untouched when it returns false. After note_thread_failure(0, {}) the text is
// empty, so no code matches.
bool thread_failure(int code, std::string& text) {
  if (code != t_failure_code || t_failure_text.empty()) return false;
  text = t_failure_text;
  return true;
}

}  // namespace gxoci

extern "C" {

int32_t opinit(int32_t) {
  enter_call("opinit");
  return 0;
}

int32_t olog(lda_def* lda, void* hda, const char* uid, int32_t uidl, const char* pswd, int32_t pswdl,
             const char* conn, int32_t connl, uint32_t) {
  if (!lda) return -kNotLoggedOn;
  if (auto old = find_login(lda)) {  // a second logon on a live data area ends the first
    old->stop_background();
    std::lock_guard lock(old->mutex);
    log_off(old, lda->handle);
  }
  // The old handle was needed up to here. Once zeroed, the area no longer names the old login if
  // this logon fails.
  std::memset(lda, 0, sizeof *lda);
  if (hda) std::memset(hda, 0, sizeof(hda_def));
  // Drops the text of an earlier failed logon, which could otherwise be shown for a new failure
  // with the same code.
  note_thread_failure(0, {});
  if (int code = enter_call("olog")) return answer(lda, code, kCallOlog);
  // A positive value ends the logon with that code; zero and negative values let it go on.
  if (int code = next_logon_answer(); code > 0) return answer(lda, code, kCallOlog);
  LogonParts parts;
  if (!split_logon(uid, uidl, pswd, pswdl, conn, connl, parts)) return answer(lda, kInvalidLogin, kCallOlog);
  std::shared_ptr<Login> login;
  uint64_t id = 0;
  if (int code = log_on(parts, login, id)) return answer(lda, code, kCallOlog);
  // Written last, so the area names a login only after log_on has registered it.
  lda->magic = kLoginMagic;
  lda->handle = id;
  if (hda) {
    auto* h = static_cast<hda_def*>(hda);
    h->magic = kLoginMagic;
    h->handle = id;
  }
  return answer(lda, kOk, kCallOlog);
}

int32_t ologof(lda_def* lda) {
  if (!lda) return -kNotLoggedOn;
  if (int code = enter_call("ologof")) return answer(lda, code, kCallOlogof);
  auto login = find_login(lda);
  if (!login) return answer(lda, kNotLoggedOn, kCallOlogof);
  // Tested before anything is stopped or closed, so a refused logoff leaves the session as it was.
  if (login->owned_by_switch)
    return answer(lda, kInvalidOperation, kCallOlogof);  // the XA switch logs it off at xa_close
  login->stop_background();
  // `login` is declared before `lock`, so the mutex is released before this last reference goes,
  // even though log_off removes the login from the registry.
  std::lock_guard lock(login->mutex);
  log_off(login, lda->handle);
  return answer(lda, kOk, kCallOlogof);
}

int32_t oerhms(lda_def* lda, int16_t rcode, char* buf, int32_t bufsiz) {
  enter_call("oerhms");
  if (!buf || bufsiz <= 0) return 0;
  // Both signs are accepted because the calls also return negated codes: -1017 and 1017 look up
  // the same message.
  const int code = rcode < 0 ? -rcode : rcode;
  std::string own;
  if (auto login = find_login(lda)) {
    std::lock_guard lock(login->mutex);
    // The login's text is used if it belongs to this code, then the thread's; with neither,
    // format_message gets an empty text.
    if (login->last_code() == code) own = login->last_text();
  }
  if (own.empty()) thread_failure(code, own);
  const std::string text = format_message(code, own);
  // One byte is kept for the closing zero: a buffer of 10 takes at most 9 bytes of text. The
  // result does not count the zero.
  const size_t n = std::min(text.size(), static_cast<size_t>(bufsiz - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = 0;
  return static_cast<int32_t>(n);
}

// Non-blocking mode on and off: from onbset on, the long calls (oexec, oexn,
// oexfet, ofen) answer 3123 until their work is done.
int32_t onbset(lda_def* lda) {
  if (!lda) return -kNotLoggedOn;
  if (int code = enter_call("onbset")) return answer(lda, code, kCallOnbset);
  auto login = find_login(lda);
  if (!login) return answer(lda, kNotLoggedOn, kCallOnbset);
  login->nonblocking = true;
  return answer(lda, kOk, kCallOnbset);
}

int32_t onbclr(lda_def* lda) {
  if (!lda) return -kNotLoggedOn;
  if (int code = enter_call("onbclr")) return answer(lda, code, kCallOnbclr);
  auto login = find_login(lda);
  if (!login) return answer(lda, kNotLoggedOn, kCallOnbclr);
  login->nonblocking = false;
  return answer(lda, kOk, kCallOnbclr);
}

int32_t ocon(lda_def* lda) {
  return on_login(lda, "ocon", kCallOcon, [](Login& l) { return l.set_autocommit(true); });
}

int32_t ocof(lda_def* lda) {
  return on_login(lda, "ocof", kCallOcof, [](Login& l) { return l.set_autocommit(false); });
}

int32_t ocom(lda_def* lda) {
  return on_login(lda, "ocom", kCallOcom, [](Login& l) { return l.commit(); });
}

int32_t orol(lda_def* lda) {
  return on_login(lda, "orol", kCallOrol, [](Login& l) { return l.rollback(); });
}

int32_t oopen(cda_def* cursor, lda_def* lda, const char*, int32_t, int32_t, const char*, int32_t) {
  if (!cursor) return -kInvalidCursor;
  if (auto old = find_cursor(cursor)) {  // reopening a live cursor closes it first
    std::lock_guard lock(old->login().mutex);
    old->close();
    old->login().cursors.erase(cursor->handle);
    remove_cursor(cursor->handle);
  }
  // Cleared after the old cursor is removed, since its handle is read from this area.
  std::memset(cursor, 0, sizeof *cursor);
  if (int code = enter_call("oopen")) return answer(cursor, code, kCallOopen);
  auto login = lda ? find_login(lda) : nullptr;
  if (!login) return answer(cursor, kNotLoggedOn, kCallOopen);
  if (login->background().busy()) return answer(cursor, kWouldBlock, kCallOopen);
  std::lock_guard lock(login->mutex);
  if (!login->open()) return answer(cursor, kNotLoggedOn, kCallOopen);
  const uint64_t id = add_cursor(std::make_shared<Cursor>(login));
  // log_off walks this set, so a cursor has to be entered here to be closed with its login.
  login->cursors.insert(id);
  cursor->magic = kCursorMagic;
  cursor->handle = id;
  return answer(cursor, kOk, kCallOopen);
}

int32_t oclose(cda_def* cursor) {
  if (!cursor) return -kInvalidCursor;
  if (int code = enter_call("oclose")) return answer(cursor, code, kCallOclose);
  auto c = find_cursor(cursor);
  if (!c) return answer(cursor, kInvalidCursor, kCallOclose);
  Login& login = c->login();
  const uint64_t id = cursor->handle;
  // A pending call of this cursor is interrupted and dropped; one of another cursor makes the
  // close answer kWouldBlock and leaves this cursor open.
  if (login.background().pending(id, 0) == Background::Pending::This)
    login.background().drop(id, [&] { login.interrupt(id); });  // its pending call ends with it
  else if (login.background().busy())
    return answer(cursor, kWouldBlock, kCallOclose);
  {
    std::lock_guard lock(c->login().mutex);
    c->close();
    c->login().cursors.erase(cursor->handle);
  }
  remove_cursor(cursor->handle);
  return answer(cursor, kOk, kCallOclose);
}

}  // extern "C"

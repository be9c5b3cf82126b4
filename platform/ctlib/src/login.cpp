/*
 * Stores and checks logins in the SQLite file master.db of a server directory. gxct_add_login
 * writes a row with a fresh salt and the hash of salt and password; CheckLogin reads that row,
 * hashes the offered password the same way and compares. Each call opens and closes its own
 * database connection, so the file is the only state they share.
 */
#include "login.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gxct_test.h"
#include "sha256.h"

namespace gxct {
namespace {

bool SameText(const std::string& a, const std::string& b) {  // time independent of where they differ
  if (a.size() != b.size()) return false;
  // Gathers the differing bits of every position instead of stopping at the first; one mismatch
  // anywhere leaves diff nonzero.
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string NewSalt() {
  unsigned char raw[16] = {};
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char*>(raw), sizeof raw);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Two hex digits per byte, high half first: 0xA7 becomes "a7", so 16 bytes give 32 characters.
  for (unsigned char c : raw) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

constexpr const char* kLoginsTable =
    "CREATE TABLE IF NOT EXISTS logins(name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL,"
    " defdb TEXT NOT NULL)";

}  // namespace

LoginAnswer CheckLogin(const std::string& directory, const std::string& user, const std::string& password,
                       std::string& default_database, std::string& error) {
  std::string path = directory + "/master.db";
  // Tested apart from the open so that a missing file and one that cannot be opened give different
  // errors.
  if (!std::filesystem::exists(path)) {
    error = "the server has no master database";
    return LoginAnswer::kUnavailable;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // SQLite can hand back a connection even when the open fails, and it still has to be closed;
    // closing null does nothing.
    sqlite3_close_v2(db);
    error = "the master database cannot be opened";
    return LoginAnswer::kUnavailable;
  }
  // Waits up to ten seconds for a lock held by another connection, such as one adding a login.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  // An unknown name and a wrong password both end with this answer and leave error and
  // default_database untouched.
  LoginAnswer answer = LoginAnswer::kRefused;
  if (sqlite3_prepare_v2(db, "SELECT salt, hash, defdb FROM logins WHERE name = ?1", -1, &st, nullptr) !=
      SQLITE_OK) {
    error = "the master database has no logins table";
    answer = LoginAnswer::kUnavailable;
  } else {
    sqlite3_bind_text(st, 1, user.c_str(), static_cast<int>(user.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      // The column text belongs to the statement and goes away with it, hence the copies; the
      // table declares these columns NOT NULL.
      std::string salt = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      if (SameText(Sha256Hex(salt + password), hash)) {
        answer = LoginAnswer::kAccepted;
        default_database = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return answer;
}

}  // namespace gxct

extern "C" CS_RETCODE gxct_add_login(const char* server_directory, const char* user, const char* password,
                                     const char* default_database) {
  if (!server_directory || !user || !password) return CS_FAIL;
  std::string path = std::string(server_directory) + "/master.db";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return CS_FAIL;
  }
  sqlite3_busy_timeout(db, 10000);
  // The table must exist before the INSERT is prepared, since preparing against a missing table
  // fails.
  bool ok = sqlite3_exec(db, gxct::kLoginsTable, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  // The values follow the column order of kLoginsTable, as no columns are named. An existing login
  // of that name is replaced whole: salt, hash and default database.
  ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO logins VALUES (?1, ?2, ?3, ?4)", -1, &st, nullptr) ==
                 SQLITE_OK;
  if (ok) {
    std::string salt = gxct::NewSalt();
    // The salt goes before the password, as in CheckLogin; changing one side alone would refuse
    // every stored login.
    std::string hash = gxct::Sha256Hex(salt + password);
    sqlite3_bind_text(st, 1, user, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, salt.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, hash.c_str(), -1, SQLITE_TRANSIENT);
    // A null or empty default database becomes "master".
    sqlite3_bind_text(st, 4, default_database && *default_database ? default_database : "master", -1,
                      SQLITE_TRANSIENT);
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return ok ? CS_SUCCEED : CS_FAIL;
}

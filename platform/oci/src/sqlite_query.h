// A prepared SQLite statement that finalizes itself.
#pragma once

#include <sqlite3.h>

#include <string>

namespace gxoci {

// `s` between `quote` characters, each `quote` inside doubled: a text
// literal with '\'', a quoted name with '"'.
inline std::string quote_sql(const std::string& s, char quote) {
  std::string q(1, quote);
  for (char c : s) {
    if (c == quote) q.push_back(quote);
    q.push_back(c);
  }
  q.push_back(quote);
  return q;
}

class SqliteQuery {
 public:
  SqliteQuery(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) == SQLITE_OK; }
  ~SqliteQuery() { sqlite3_finalize(st_); }
  SqliteQuery(const SqliteQuery&) = delete;
  SqliteQuery& operator=(const SqliteQuery&) = delete;

  bool ok() const { return ok_; }
  sqlite3_stmt* operator*() const { return st_; }
  void text(int i, const std::string& s) {
    sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  int step() { return sqlite3_step(st_); }
  std::string column_text(int i) const {
    const unsigned char* t = sqlite3_column_text(st_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st_, i)))
             : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  bool ok_ = false;
};

}  // namespace gxoci

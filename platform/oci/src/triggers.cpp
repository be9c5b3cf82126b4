#include "triggers.h"

#include "login.h"
#include "ora_codes.h"
#include "sqlite_query.h"

#include <vector>

namespace gxoci {
namespace {

// Runs `body` inside a savepoint: all of it happens or none of it.
template <typename Body>
int atomically(Login& login, Body body) {
  if (int code = login.exec("SAVEPOINT gxoci_trigger")) return code;
  const int code = body();
  if (code) {
    sqlite3_exec(login.db(), "ROLLBACK TO gxoci_trigger", nullptr, nullptr, nullptr);
    sqlite3_exec(login.db(), "RELEASE gxoci_trigger", nullptr, nullptr, nullptr);
    return code;
  }
  return login.exec("RELEASE gxoci_trigger");
}

int disable(Login& login, const std::string& name, const std::string& table, const std::string& sql) {
  return atomically(login, [&] {
    SqliteQuery keep(login.db(), "INSERT INTO main.gxoci_disabled_triggers(name, tbl_name, sql) VALUES (?1, ?2, ?3)");
    if (!keep.ok()) return login.fail_from_sqlite();
    keep.text(1, name);
    keep.text(2, table);
    keep.text(3, sql);
    if (keep.step() != SQLITE_DONE) return login.fail_from_sqlite();
    return login.exec(("DROP TRIGGER main." + quote_sql(name, '"')).c_str());
  });
}

int enable(Login& login, const std::string& name, const std::string& sql) {
  return atomically(login, [&] {
    if (int code = login.exec(sql.c_str())) return code;
    SqliteQuery forget(login.db(), "DELETE FROM main.gxoci_disabled_triggers WHERE name = ?1");
    if (!forget.ok()) return login.fail_from_sqlite();
    forget.text(1, name);
    return forget.step() == SQLITE_DONE ? static_cast<int>(kOk) : login.fail_from_sqlite();
  });
}

struct TriggerRow {
  std::string name, table, sql;
};

// Triggers that are enabled (in sqlite_schema) or disabled (kept by the
// library), chosen by trigger name or by table name.
std::vector<TriggerRow> triggers(Login& login, bool disabled, bool by_table, const std::string& key) {
  std::string sql = disabled ? "SELECT name, tbl_name, sql FROM main.gxoci_disabled_triggers WHERE "
                             : "SELECT name, tbl_name, sql FROM main.sqlite_schema WHERE type = 'trigger' AND ";
  sql += by_table ? "upper(tbl_name) = upper(?1)" : "upper(name) = upper(?1)";
  std::vector<TriggerRow> rows;
  SqliteQuery q(login.db(), sql.c_str());
  if (!q.ok()) return rows;
  q.text(1, key);
  while (q.step() == SQLITE_ROW) rows.push_back({q.column_text(0), q.column_text(1), q.column_text(2)});
  return rows;
}

bool table_exists(Login& login, const std::string& table) {
  SqliteQuery q(login.db(), "SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND upper(name) = upper(?1)");
  if (!q.ok()) return false;
  q.text(1, table);
  return q.step() == SQLITE_ROW;
}

}  // namespace

int set_trigger_enabled(Login& login, const std::string& trigger, bool enable_it) {
  const auto enabled = triggers(login, false, false, trigger);
  const auto disabled = triggers(login, true, false, trigger);
  if (enabled.empty() && disabled.empty()) {
    login.fail(kTriggerMissing, "trigger '" + trigger + "' does not exist");
    return kTriggerMissing;
  }
  if (enable_it && !disabled.empty()) return enable(login, disabled[0].name, disabled[0].sql);
  if (!enable_it && !enabled.empty()) return disable(login, enabled[0].name, enabled[0].table, enabled[0].sql);
  return kOk;  // already as asked
}

int set_table_triggers_enabled(Login& login, const std::string& table, bool enable_it) {
  if (!table_exists(login, table)) return kNoTable;
  for (const auto& t : triggers(login, enable_it, true, table)) {  // enabling takes the disabled ones
    const int code = enable_it ? enable(login, t.name, t.sql) : disable(login, t.name, t.table, t.sql);
    if (code) return code;
  }
  return kOk;
}

bool drop_disabled_trigger(Login& login, const std::string& trigger, int& code) {
  code = kOk;
  if (triggers(login, true, false, trigger).empty()) return false;
  SqliteQuery q(login.db(), "DELETE FROM main.gxoci_disabled_triggers WHERE upper(name) = upper(?1)");
  if (!q.ok()) {
    code = login.fail_from_sqlite();
    return true;
  }
  q.text(1, trigger);
  if (q.step() != SQLITE_DONE) code = login.fail_from_sqlite();
  return true;
}

int forget_disabled_triggers(Login& login, const std::string& table) {
  SqliteQuery q(login.db(), "DELETE FROM main.gxoci_disabled_triggers WHERE upper(tbl_name) = upper(?1)");
  if (!q.ok()) return login.fail_from_sqlite();
  q.text(1, table);
  return q.step() == SQLITE_DONE ? static_cast<int>(kOk) : login.fail_from_sqlite();
}

}  // namespace gxoci

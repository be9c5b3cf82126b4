// Enabling and disabling triggers. SQLite has no disabled triggers, so a
// disabled one is dropped and its CREATE text kept in gxoci_disabled_triggers
// until it is enabled again.
#pragma once

#include <string>

namespace gxoci {

class Login;

int set_trigger_enabled(Login& login, const std::string& trigger, bool enable);
int set_table_triggers_enabled(Login& login, const std::string& table, bool enable);
// Drops a disabled trigger; false when `trigger` is not a disabled one.
bool drop_disabled_trigger(Login& login, const std::string& trigger, int& code);
// Forgets the disabled triggers of a dropped table.
int forget_disabled_triggers(Login& login, const std::string& table);

}  // namespace gxoci

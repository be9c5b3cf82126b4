// The users of the password file as logins see them: the file is read again
// whenever its stamp changes, and a login costs one hashing whether or not
// the user exists, its password is right or the file is usable.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "auth_log.h"
#include "password_file.h"

namespace gx::auth {

class PasswordStore {
 public:
  PasswordStore(std::string path, AuthLog log);

  // Whether `password` is the password of `user`, and then the user's
  // rights. An empty user or password never matches.
  bool Check(std::string_view user, std::string_view password, Rights* rights);
  // The rights the file grants `user` now (0 for an unknown user).
  Rights RightsOf(std::string_view user);

  // Reads the file again when its stamp changed since the last reading
  // (each login and each right check does this first).
  void Refresh();

  const std::string& Path() const { return m_path; }

 private:
  // Replaces the users under the lock.
  void Take(std::vector<UserEntry> users, std::string dummy);

  const std::string m_path;
  const AuthLog m_log;
  std::mutex m_mutex;
  std::mutex m_reading;  // one reading at a time; logins go on with the last table meanwhile
  bool m_read = false;
  FileStamp m_stamp;
  std::vector<UserEntry> m_users;
  std::string m_dummy;  // a hash at the cost of the file's first user
};

}  // namespace gx::auth

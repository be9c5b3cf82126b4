// A self-signed certificate for an address, and its key, for the tests of
// administration ports that speak TLS.
#pragma once

#include <cstdlib>
#include <string>

#include "engine_process.h"

namespace gx::tas::test {

// <name>.pem and <name>.key in the directory; false when openssl failed.
inline bool MakeCertificate(const gx::engine::test::TempDir& dir, const std::string& name, const std::string& address) {
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                              "-subj /CN=tas -addext subjectAltName=IP:" +
                              address + " -keyout " + dir.File(name + ".key") + " -out " + dir.File(name + ".pem") +
                              " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace gx::tas::test

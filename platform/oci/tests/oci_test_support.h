// A database in a temporary folder with the user scott/tiger, named by the
// alias "main" in a GXOCI_CONFIG file; logons and cursors that close themselves.
#pragma once

#include "gxoci_test.h"
#include "oci7.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace oci_test {

class TestDatabase {
 public:
  TestDatabase() {
    char pattern[] = "/tmp/gxoci-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/main.db";
    EXPECT_EQ(gxoci_test::add_user(path_, "scott", "tiger"), 0);
    std::ofstream(dir_ + "/aliases.conf") << "# test databases\nmain = main.db\nmissing = nowhere/none.db\n";
    setenv("GXOCI_CONFIG", (dir_ + "/aliases.conf").c_str(), 1);
    gxoci_test::reset();
  }
  ~TestDatabase() {
    gxoci_test::reset();
    std::filesystem::remove_all(dir_);
  }
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_, path_;
};

inline std::string message(lda_def* lda, int code) {
  char buf[512];
  oerhms(lda, static_cast<int16_t>(code), buf, sizeof buf);
  return buf;
}

class Session {
 public:
  explicit Session(const char* logon = "scott/tiger@main") {
    result_ = olog(&lda, &hda, logon, -1, nullptr, -1, nullptr, -1, 0);
  }
  ~Session() {
    if (result_ == 0) ologof(&lda);
  }
  int result() const { return result_; }
  // Runs one statement on a cursor of its own; returns its return code.
  int run(const std::string& sql) {
    cda_def c{};
    oopen(&c, &lda, nullptr, -1, -1, nullptr, -1);
    int rc = -oparse(&c, sql.c_str(), -1, 0, 1);
    if (rc == 0) rc = -oexec(&c);
    last_rows = c.rows_processed;
    oclose(&c);
    return rc;
  }
  // The first column of the first row as text ("<null>" for a null, "<rc>" on failure).
  std::string value(const std::string& sql) {
    cda_def c{};
    oopen(&c, &lda, nullptr, -1, -1, nullptr, -1);
    char buf[4000] = {};
    int16_t ind = 0;
    std::string out;
    if (oparse(&c, sql.c_str(), -1, 0, 1) || odefin(&c, 1, buf, sizeof buf, 5, 0, &ind, nullptr, 0, 0, nullptr, nullptr) ||
        oexfet(&c, 1, 0, 0))
      out = "<" + std::to_string(c.rc) + ">";
    else
      out = ind == -1 ? "<null>" : buf;
    oclose(&c);
    return out;
  }
  std::string error(int code) { return message(&lda, code); }
  // Every row of a query (up to 12 columns as text), fields separated by ','
  // and rows by ' ', a null as '-'; "<rc>" on a failure.
  std::string rows(const std::string& sql) {
    cda_def c{};
    oopen(&c, &lda, nullptr, -1, -1, nullptr, -1);
    constexpr int kMax = 12;
    char cols[kMax][256];
    int16_t ind[kMax];
    std::string out;
    if (oparse(&c, sql.c_str(), -1, 0, 1)) out = "<" + std::to_string(c.rc) + ">";
    int n = 0;
    while (out.empty() && n < kMax && odescr(&c, n + 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr) == 0)
      ++n;
    for (int k = 0; out.empty() && k < n; ++k)
      odefin(&c, k + 1, cols[k], sizeof cols[k], 5, 0, &ind[k], nullptr, 0, 0, nullptr, nullptr);
    if (out.empty() && oexec(&c)) out = "<" + std::to_string(c.rc) + ">";
    bool first = true;
    while (out.empty() || out[0] != '<') {
      if (ofen(&c, 1)) break;
      if (!first) out += ' ';
      first = false;
      for (int k = 0; k < n; ++k) out += (k ? "," : "") + std::string(ind[k] < 0 ? "-" : cols[k]);
    }
    if (out.empty() || out[0] != '<')
      if (c.rc != 1403) out += "<" + std::to_string(c.rc) + ">";
    oclose(&c);
    return out;
  }

  lda_def lda{};
  hda_def hda{};
  uint32_t last_rows = 0;

 private:
  int result_;
};

class Cursor {
 public:
  explicit Cursor(Session& s) { opened = oopen(&cda, &s.lda, nullptr, -1, -1, nullptr, -1); }
  ~Cursor() { oclose(&cda); }
  int parse(const std::string& sql) { return -oparse(&cda, sql.c_str(), -1, 0, 1); }
  cda_def cda{};
  int opened;
};

}  // namespace oci_test

// A server directory in a temporary folder, GXCT_CONFIG naming it, and
// helpers that run statements and collect rows and messages.
#pragma once

#include <ctpublic.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gxct_test.h"

namespace ct_test {

namespace fs = std::filesystem;

// Makes an empty SQLite database file.
inline void MakeDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // SQLite writes nothing to a new file until the first change. Creating and dropping a table
  // forces out a valid database file that holds no tables.
  sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS gxct_created(x)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "DROP TABLE gxct_created", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct Messages {
  std::vector<CS_CLIENTMSG> client;
  std::vector<CS_SERVERMSG> server;
};

// Gives each test its own server directory, configuration and initialised context. Connect opens
// connections, Run and Query send SQL and collect text, and TakeMessages empties a connection's
// messages. The helpers report failures as test expectations and go on, so a caller that needs a
// connection has to check Connect for null.
class CtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scripted answers live in the process, not in the folder, so they could leak from one test
    // into the next without this.
    gxct_reset();
    char tmpl[] = "/tmp/gxct_test_XXXXXX";
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // string literal.
    root_ = mkdtemp(tmpl);
    server_dir_ = root_ / "srv1";
    fs::create_directories(server_dir_);
    MakeDatabase(server_dir_ / "pubs.db");
    MakeDatabase(server_dir_ / "other.db");
    // The directory must exist by now. The last argument is the database the login starts in,
    // which is why db_name() answers pubs.
    ASSERT_EQ(gxct_add_login(server_dir_.c_str(), "sa", "secret", "pubs"), CS_SUCCEED);
    config_ = root_ / "servers.conf";
    std::ofstream(config_) << "# test servers\nsrv1 = " << server_dir_.string() << "\ndefault = srv1\n";
    setenv("GXCT_CONFIG", config_.c_str(), 1);
    ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &ctx_), CS_SUCCEED);
    ASSERT_EQ(ct_init(ctx_, CS_VERSION_100), CS_SUCCEED);
  }

  void TearDown() override {
    // The forced exit closes connections the test left open. It has to come before cs_ctx_drop,
    // which fails on a context that has not been exited, and the folder goes last, once nothing
    // uses its databases.
    ct_exit(ctx_, CS_FORCE_EXIT);
    cs_ctx_drop(ctx_);
    fs::remove_all(root_);
  }

  // A connection with inline messages; null when the connect failed.
  CS_CONNECTION* Connect(const char* user = "sa", const char* password = "secret", const char* server = "srv1") {
    CS_CONNECTION* con = nullptr;
    EXPECT_EQ(ct_con_alloc(ctx_, &con), CS_SUCCEED);
    // Message collection is switched on before connecting, so that messages from a failed login
    // are kept too.
    EXPECT_EQ(ct_diag(con, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
    ct_con_props(con, CS_SET, CS_USERNAME, const_cast<char*>(user), CS_NULLTERM, nullptr);
    ct_con_props(con, CS_SET, CS_PASSWORD, const_cast<char*>(password), CS_NULLTERM, nullptr);
    // A null name is passed with CS_UNUSED as its length, which selects the default server.
    last_connect_ = ct_connect(con, const_cast<char*>(server), server ? CS_NULLTERM : CS_UNUSED);
    // Stored before the early return, since this is the caller's way to reach a connection that
    // failed.
    last_con_ = con;
    if (last_connect_ != CS_SUCCEED) return nullptr;
    return con;
  }

  static Messages TakeMessages(CS_CONNECTION* con) {
    Messages m;
    CS_INT n = 0;
    ct_diag(con, CS_STATUS, CS_CLIENTMSG_TYPE, CS_UNUSED, &n);
    // Messages are numbered from 1, so n messages have the indexes 1 to n.
    for (CS_INT i = 1; i <= n; ++i) {
      CS_CLIENTMSG c;
      ct_diag(con, CS_GET, CS_CLIENTMSG_TYPE, i, &c);
      m.client.push_back(c);
    }
    ct_diag(con, CS_STATUS, CS_SERVERMSG_TYPE, CS_UNUSED, &n);
    for (CS_INT i = 1; i <= n; ++i) {
      CS_SERVERMSG s;
      ct_diag(con, CS_GET, CS_SERVERMSG_TYPE, i, &s);
      m.server.push_back(s);
    }
    // Clearing makes the next call return new messages only, and the exact counts in the tests
    // depend on it.
    ct_diag(con, CS_CLEAR, CS_ALLMSG_TYPE, CS_UNUSED, nullptr);
    return m;
  }

  // Sends a language command and walks its results; rows are read as text
  // (NULL as "NULL"). Answers the result types in order.
  std::vector<CS_INT> Run(CS_CONNECTION* con, const std::string& sql,
                          std::vector<std::vector<std::string>>* rows = nullptr, CS_INT* count = nullptr) {
    CS_COMMAND* cmd = nullptr;
    std::vector<CS_INT> types;
    EXPECT_EQ(ct_cmd_alloc(con, &cmd), CS_SUCCEED);
    EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, sql.c_str(), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    // An SQL statement that fails does not fail here: the send succeeds and the failure arrives as
    // CS_CMD_FAIL among the types. This helper is therefore unfit for a connection that cannot
    // send.
    EXPECT_EQ(ct_send(cmd), CS_SUCCEED);
    Drain(cmd, types, rows, count);
    ct_cmd_drop(cmd);
    return types;
  }

  static void Drain(CS_COMMAND* cmd, std::vector<CS_INT>& types, std::vector<std::vector<std::string>>* rows,
                    CS_INT* count) {
    CS_INT type;
    CS_RETCODE rc;
    while ((rc = ct_results(cmd, &type)) == CS_SUCCEED) {
      types.push_back(type);
      if (type == CS_ROW_RESULT || type == CS_PARAM_RESULT || type == CS_STATUS_RESULT) {
        // Rows are fetched even when the caller passed no list, so that the result is used up
        // before the next ct_results.
        ReadRows(cmd, rows);
      }
      if ((type == CS_CMD_SUCCEED || type == CS_CMD_DONE) && count) {
        // Each finished command overwrites the count, so after several commands the last one's
        // count remains.
        ct_res_info(cmd, CS_ROW_COUNT, count, CS_UNUSED, nullptr);
      }
    }
    EXPECT_EQ(rc, CS_END_RESULTS);
  }

  static void ReadRows(CS_COMMAND* cmd, std::vector<std::vector<std::string>>* rows) {
    CS_INT n = 0;
    ct_res_info(cmd, CS_NUMDATA, &n, CS_UNUSED, nullptr);
    // The buffers are sized once, before binding, because ct_fetch writes through the bound
    // addresses and a later reallocation would leave them dangling.
    std::vector<std::vector<char>> bufs(static_cast<size_t>(n), std::vector<char>(512));
    std::vector<CS_SMALLINT> ind(static_cast<size_t>(n));
    for (CS_INT i = 0; i < n; ++i) {
      CS_DATAFMT f;
      std::memset(&f, 0, sizeof f);
      f.datatype = CS_CHAR_TYPE;
      f.format = CS_FMT_NULLTERM;
      f.maxlength = 512;
      f.count = 1;
      EXPECT_EQ(ct_bind(cmd, i + 1, &f, bufs[static_cast<size_t>(i)].data(), nullptr, &ind[static_cast<size_t>(i)]),
                CS_SUCCEED);
    }
    CS_INT read = 0;
    while (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read) == CS_SUCCEED) {
      std::vector<std::string> row;
      // An indicator of -1 marks a null; the buffer is not read in that case.
      for (size_t i = 0; i < static_cast<size_t>(n); ++i) row.push_back(ind[i] == -1 ? "NULL" : bufs[i].data());
      if (rows) rows->push_back(row);
    }
  }

  std::vector<std::vector<std::string>> Query(CS_CONNECTION* con, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    Run(con, sql, &rows);
    return rows;
  }

  fs::path root_, server_dir_, config_;
  CS_CONTEXT* ctx_ = nullptr;
  CS_CONNECTION* last_con_ = nullptr;
  CS_RETCODE last_connect_ = CS_FAIL;
};

// A test with one open connection and one command on it.
class ConnectedTest : public CtTest {
 protected:
  void SetUp() override {
    CtTest::SetUp();
    con_ = Connect();
    ASSERT_NE(con_, nullptr);
    ASSERT_EQ(ct_cmd_alloc(con_, &cmd_), CS_SUCCEED);
  }
  // con_ and cmd_ are not dropped here: the forced exit in TearDown cleans them up. Run allocates
  // a command of its own, so cmd_ is free to hold a cursor.
  CS_CONNECTION* con_ = nullptr;
  CS_COMMAND* cmd_ = nullptr;
};

inline CS_DATAFMT Format(CS_INT type, CS_INT maxlength, CS_INT count = 1, CS_INT format = CS_FMT_UNUSED) {
  CS_DATAFMT f;
  // Zeroing leaves the name empty, so a parameter made from this format is unnamed until the
  // caller fills in name and namelen.
  std::memset(&f, 0, sizeof f);
  f.datatype = type;
  f.maxlength = maxlength;
  f.count = count;
  f.format = format;
  return f;
}

}  // namespace ct_test

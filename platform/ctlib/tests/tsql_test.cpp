// The readers of outside text: statements (tokens, batches, the statements
// beyond SQLite's SQL) and the server configuration file.
#include <gtest/gtest.h>

#include "server_config.h"
#include "tsql.h"

namespace gxct {
namespace {

// Feeds literal text to the statement reader and the configuration reader and checks what they
// accept, what they extract and that they explain a refusal. Read chains the two statement stages:
// Classify runs only when Tokenize has succeeded, on the same text and its tokens, and both report
// through one error string. SplitBatch is tried directly on Tokenize's output. The returned
// Statement means something only when ok is true, so the tests look at ok before its fields.
Statement Read(const std::string& text, bool* ok = nullptr, std::string* error = nullptr) {
  std::vector<Token> tokens;
  std::string why;
  Statement s;
  bool good = Tokenize(text, tokens, why) && Classify(text, tokens, s, why);
  if (ok) *ok = good;
  if (error) *error = why;
  return s;
}

TEST(StatementReader, Kinds) {
  struct Case {
    const char* text;
    bool ok;
    StatementKind kind;
    const char* name;
  };
  // In rows with ok false the kind and name are fillers that are not compared. The last row shows
  // that a statement inside a comment has no say in the kind.
  const Case cases[] = {
      {"begin tran", true, StatementKind::kBeginTran, ""},
      {"BEGIN TRANSACTION outer_t", true, StatementKind::kBeginTran, "outer_t"},
      {"begin", true, StatementKind::kSql, ""},  // SQLite's, refused later
      {"commit", true, StatementKind::kCommitTran, ""},
      {"commit work", true, StatementKind::kCommitTran, ""},
      {"rollback tran sp1", true, StatementKind::kRollbackTran, "sp1"},
      {"rollback tran sp1 extra", false, StatementKind::kSql, ""},
      {"save tran", false, StatementKind::kSql, ""},
      {"save transaction [sp 2]", false, StatementKind::kSql, ""},  // not a plain name
      {"save tran sp2", true, StatementKind::kSaveTran, "sp2"},
      {"use pubs", true, StatementKind::kUse, "pubs"},
      {"use ../etc", false, StatementKind::kSql, ""},
      {"use \"x/y\"", false, StatementKind::kSql, ""},
      {"SET IDENTITY_INSERT t ON", true, StatementKind::kIdentityInsert, "t"},
      {"set identity_insert t maybe", false, StatementKind::kSql, ""},
      {"DROP TRIGGER trg1", true, StatementKind::kDropTrigger, "trg1"},
      {"exec p 1, -2, 'it''s', NULL, 2.5", true, StatementKind::kExec, "p"},
      {"execute p @a = 1", true, StatementKind::kExec, "p"},
      {"exec p 1 2", false, StatementKind::kSql, ""},
      {"exec p (select 1)", false, StatementKind::kSql, ""},
      {"print 'x'", true, StatementKind::kPrint, ""},
      {"print 1", false, StatementKind::kSql, ""},
      {"select 1 -- begin tran", true, StatementKind::kSql, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok = false;
    Statement s = Read(c.text, &ok);
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.name, c.name);
  }
  Statement exec = Read("exec p 1, -2, 'it''s', NULL, 2.5");
  // A fatal check, because the lines below index into args.
  ASSERT_EQ(exec.args.size(), 5u);
  // The minus sign and the digits arrive as one integer argument, and a doubled quote inside a
  // string becomes a single one.
  EXPECT_EQ(exec.args[1].i, -2);
  EXPECT_EQ(exec.args[2].s, "it's");
  EXPECT_EQ(exec.args[3].kind, Literal::kNull);
  EXPECT_EQ(exec.args[4].d, 2.5);
}

TEST(StatementReader, Triggers) {
  Statement s = Read("CREATE TRIGGER trg1 ON orders FOR INSERT, UPDATE AS  PRINT 1; insert into log values (1)");
  EXPECT_EQ(s.kind, StatementKind::kCreateTrigger);
  EXPECT_EQ(s.name, "trg1");
  EXPECT_EQ(s.table, "orders");
  // Event names come out in lower case and in the order written, whatever their case in the text.
  EXPECT_EQ(s.events, (std::vector<std::string>{"insert", "update"}));
  // The body is the raw text right after AS: both spaces, the original case and the inner
  // semicolon are kept.
  EXPECT_EQ(s.body, "  PRINT 1; insert into log values (1)");
  // In turn: an event that is not allowed, no event list, no table, no trigger name, and a list of
  // four events.
  for (const char* bad : {"create trigger t on x for select as print 1", "create trigger t on x as print 1",
                          "create trigger t for insert as print 1", "create trigger on x for insert as print 1",
                          "create trigger t on x for insert, insert, insert, insert as print 1"}) {
    SCOPED_TRACE(bad);
    bool ok = true;
    Read(bad, &ok);
    EXPECT_FALSE(ok);
  }
}

TEST(StatementReader, TokensAndBatches) {
  std::vector<Token> tokens;
  std::string error;
  // Only two of these semicolons separate statements, the one after "from t" and the last one.
  // Those in quotes, brackets and both kinds of comment do not, which gives three parts, the last
  // of them empty.
  std::string text = "select 'a;b', \"c;d\", [e;f] from t; /* ; */ update t set x = 1 -- ;\n;";
  ASSERT_TRUE(Tokenize(text, tokens, error));
  auto parts = SplitBatch(text, tokens);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "select 'a;b', \"c;d\", [e;f] from t");
  EXPECT_EQ(parts[2], "");
  for (const char* bad : {"select 'open", "select \"open", "select [open", "select 1 /* open"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Tokenize(bad, tokens, error));
    EXPECT_FALSE(error.empty());
  }
  // A trigger's body runs to the end of the batch, so its semicolons must not split it; cutting
  // here would create a trigger with only the first insert and run the second at once.
  std::string trigger = "create trigger t on x for insert as insert into y values (1); insert into y values (2)";
  ASSERT_TRUE(Tokenize(trigger, tokens, error));
  EXPECT_EQ(SplitBatch(trigger, tokens).size(), 1u);
  // A long run of one character is one token each, read in one pass.
  std::string many(200000, '(');
  ASSERT_TRUE(Tokenize(many, tokens, error));
  EXPECT_EQ(tokens.size(), 200000u);
}

TEST(ServerConfigReader, Lines) {
  struct Case {
    const char* text;
    bool ok;
    size_t servers;
    const char* default_server;
  };
  // Without a default line the first server listed becomes the default. A default may name a
  // server defined further down, and an empty text is a valid configuration with no servers.
  const Case cases[] = {
      {"srv1 = /data/one\nsrv2=/data/two\n", true, 2, "srv1"},
      {"# servers\n\nsrv1 = /a\ndefault = srv2\nsrv2 = /b\n", true, 2, "srv2"},
      {"srv1 = /a\r\n", true, 1, "srv1"},
      {"", true, 0, ""},
      {"srv1 /a\n", false, 0, ""},
      {"srv 1 = /a\n", false, 0, ""},
      {"srv1 =\n", false, 0, ""},
      {"default = ../x\n", false, 0, ""},
      {"averyveryverylongservernamethatgoesonandon = /a\n", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ServerConfig config;
    std::string error;
    EXPECT_EQ(ParseServerConfig(c.text, config, error), c.ok);
    if (!c.ok) {
      // A refusal must come with a reason; the contents of config are not looked at then.
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(config.servers.size(), c.servers);
    EXPECT_EQ(config.default_server, c.default_server);
  }
  ServerConfig config;
  std::string error;
  // One byte past the limit. The text is a single comment line, so it is the size that gets
  // refused.
  EXPECT_FALSE(ParseServerConfig(std::string(kConfigMaxBytes + 1, '#'), config, error));
  std::string many;
  // The <= makes one entry more than allowed: s0 up to s followed by kConfigMaxServers.
  for (size_t i = 0; i <= kConfigMaxServers; ++i) many += "s" + std::to_string(i) + " = /d\n";
  EXPECT_FALSE(ParseServerConfig(many, config, error));
}

}  // namespace
}  // namespace gxct

// Anonymous blocks: "BEGIN [:r :=] name(args); ... END;" where each name is a
// registered procedure or function and each argument a placeholder or a
// literal (number, text, NULL).
#pragma once

#include "cell.h"
#include "procedures.h"
#include "sql_rewrite.h"

#include <memory>
#include <string>
#include <vector>

namespace gxoci {

constexpr size_t kMaxBlockCalls = 1000;
constexpr size_t kMaxCallArgs = 127;

struct BlockArg {
  size_t bind = 0;  // placeholder index (from 1); 0 for a literal
  Cell literal;
  std::string literal_text;  // holds a text literal's bytes
};

struct BlockCall {
  size_t target = 0;  // placeholder receiving a function's result; 0 for a procedure
  std::shared_ptr<const Procedure> procedure;
  std::vector<BlockArg> args;
};

struct Block {
  std::vector<BlockCall> calls;
};

// Parses the tokens of a block statement. On failure sets the code, the
// offset and the message (PLS-nnnnn text).
bool parse_block(const Statement& st, Block& out, RewriteError& err, std::string& message);

}  // namespace gxoci

// Anonymous blocks: "BEGIN step; ... END;" where each step is a call
// "[:r :=] name(args)" of a registered procedure or function (each argument
// a placeholder or a literal: number, text, NULL), or an INSERT, UPDATE or
// DELETE statement. A block runs as one unit.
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
  // A statement instead of a call: as rewritten for SQLite, where it starts
  // in the block's text, and the block's placeholder (from 1) of each of its
  // parameters.
  std::shared_ptr<const Statement> statement;
  size_t offset = 0;
  std::vector<size_t> binds;
};

struct Block {
  std::vector<BlockCall> calls;
};

// Parses the tokens of a block statement. On failure sets the code, the
// offset and the message (PLS-nnnnn text).
bool parse_block(const Statement& st, Block& out, RewriteError& err, std::string& message);

}  // namespace gxoci

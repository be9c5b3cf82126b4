// Statement texts given to the client library's oparse: rewritten for SQLite
// and, for blocks, parsed into their procedure calls.
#include <cstdint>
#include <string>

#include "plsql_block.h"
#include "procedures.h"
#include "sql_rewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    gxoci::Procedure p;
    p.name = "P";
    p.modes = {gxoci_test::In, gxoci_test::Out};
    p.body = [](gxoci_test::Call&) { return 0; };
    gxoci::register_procedure(p);
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  gxoci::Statement st;
  gxoci::RewriteError err;
  if (!gxoci::rewrite_statement(text, st, err)) return 0;
  if (st.kind == gxoci::StatementKind::Block) {
    gxoci::Block block;
    std::string message;
    gxoci::parse_block(st, block, err, message);
  }
  for (const auto& name : st.placeholders) gxoci::placeholder_index(st, name);
  return 0;
}

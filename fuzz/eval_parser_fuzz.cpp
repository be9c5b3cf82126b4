// Expression texts of any bytes: parsed and destroyed.
#include <cstdint>
#include <string>
#include "eval_expr.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  GXEvalExpr* e = nullptr;
  if (GXEvalExpr::Create(text.c_str(), &e) == GX_OK && e) e->DecRef();
  return 0;
}

// One value as it travels between SQLite, bound buffers and defined buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gxoci {

struct Cell {
  enum Kind : uint8_t { Null, Int, Real, Text, Blob };
  Kind kind = Null;
  int64_t i = 0;
  double r = 0;
  const char* p = nullptr;  // Text and Blob: bytes (not owned, not terminated)
  size_t n = 0;

  static Cell null() { return {}; }
  static Cell integer(int64_t v) { Cell c; c.kind = Int; c.i = v; return c; }
  static Cell real(double v) { Cell c; c.kind = Real; c.r = v; return c; }
  static Cell text(const char* p, size_t n) { Cell c; c.kind = Text; c.p = p; c.n = n; return c; }
  static Cell blob(const void* p, size_t n) { Cell c; c.kind = Blob; c.p = static_cast<const char*>(p); c.n = n; return c; }
};

}  // namespace gxoci

// The library's numbers for logins and cursors, written into the callers'
// data areas, so a data area the library did not open (or one already
// closed) is told apart without following a pointer out of it.
#pragma once

#include "oci7.h"

#include <cstdint>
#include <memory>

namespace gxoci {

class Login;
class Cursor;

constexpr uint32_t kLoginMagic = 0x4C4F4758;   // "XGOL"
constexpr uint32_t kCursorMagic = 0x55434758;  // "XGCU"

uint64_t add_login(std::shared_ptr<Login> login);
uint64_t add_cursor(std::shared_ptr<Cursor> cursor);
std::shared_ptr<Login> find_login(const cda_def* lda);
std::shared_ptr<Cursor> find_cursor(const cda_def* cda);
void remove_login(uint64_t id);
void remove_cursor(uint64_t id);

}  // namespace gxoci

// The calls on a cursor: parse, bind, define, execute, fetch, pieces.
#include "call_result.h"
#include "cursor.h"
#include "login.h"
#include "ora_codes.h"
#include "registry.h"
#include "test_hooks.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace gxoci;

namespace {

constexpr auto kPollWait = std::chrono::milliseconds(10);  // a non-blocking call waits this long for its work
// One year stands for "until done"; a far larger duration could overflow when wait_for adds it to
// the current time.
constexpr auto kNoLimit = std::chrono::hours(24 * 365);

// Row count and row id keep their old values unless the call set them, while the other fields are
// overwritten each time. A call that reports no truncation therefore clears an earlier warning.
void apply(cda_def* cda, const Outcome& out) {
  if (out.rows_set) cda->rows_processed = out.rows;
  if (out.rowid_set) {
    // The field has 16 bytes and the number fills the first 8, so the rest is zeroed first.
    std::memset(cda->rowid, 0, sizeof cda->rowid);
    std::memcpy(cda->rowid, &out.rowid, sizeof out.rowid);
  }
  cda->parse_offset = out.parse_offset;
  cda->warning = out.truncated ? 1 : 0;
  cda->sql_kind = out.sql_kind;
  cda->backend_code = out.backend_code;
}

// Runs `body` on the cursor under its login's lock, as the login's running
// work, so that ocan from another thread can interrupt it. A delay the test
// control armed for the call is part of the work.
template <typename Body>
int run_locked(Cursor& c, uint64_t id, int delay, bool cancelled, Body& body, Outcome& out) {
  Login& login = c.login();
  std::lock_guard lock(login.mutex);
  // Checked under the lock, because another thread may have closed the cursor between the lookup
  // in on_cursor and this point. Both early returns leave `out` at its defaults.
  if (c.closed()) return kInvalidCursor;
  if (!login.open()) return kNotLoggedOn;
  login.begin_work(id, cancelled);
  int code;
  // A cancel that came before the work began skips the body, and so does a delay that pause
  // reports as cut short. Both end as 1013.
  if (cancelled || (delay > 0 && !login.pause(delay))) {
    login.fail(kCancelled, {});
    code = kCancelled;
  } else {
    code = body(c, out);
  }
  login.end_work();
  out.sql_kind = c.sql_kind();
  // Read while the login's lock is still held, since SQLite keeps this code per connection and the
  // next call on the login could replace it.
  out.backend_code = static_cast<uint32_t>(sqlite3_extended_errcode(login.db()));
  return code;
}

// Runs a call on the cursor of `cda`. While a non-blocking call is pending on
// the login, other calls answer 3123 and the call itself, made again,
// collects its result. `background`: the call runs on the login's worker in
// non-blocking mode (its body must hold its arguments by value).
template <typename Body>
int32_t on_cursor(cda_def* cda, const char* name, uint8_t call, Body body, bool background = false) {
  // Without a data area there is nowhere to leave the code, so it is just returned.
  if (!cda) return -kInvalidCursor;
  int delay = 0;
  if (int code = enter_call(name, &delay)) return answer(cda, code, call);
  auto cursor = find_cursor(cda);
  if (!cursor) return answer(cda, kInvalidCursor, call);
  Login& login = cursor->login();
  Background& worker = login.background();
  const uint64_t id = cda->handle;
  Outcome out;
  int code = kOk;
  // Pending::Other covers a different cursor of the login as well as a different call on this one:
  // with an oexec pending, an ofetch on the same cursor answers 3123.
  switch (worker.pending(id, call)) {
    case Background::Pending::Other:
      return answer(cda, kWouldBlock, call);
    case Background::Pending::This:
      // The repeated call's own arguments are ignored: ofen for 10 rows, repeated with 50,
      // collects the result for 10. If onbclr has since made the login blocking, the wait lasts
      // until the work is done.
      if (!background || !worker.collect(id, call, login.nonblocking ? kPollWait : kNoLimit, code, out))
        return answer(cda, kWouldBlock, call);
      apply(cda, out);
      return answer(cda, code, call);
    case Background::Pending::None:
      break;
  }
  if (background && login.nonblocking) {
    Cursor* c = cursor.get();  // kept alive by the worker's hold on `cursor`
    // The body is copied into the work, which may still run after this function has returned. The
    // worker fills its own Outcome and leaves the data area alone; the thread that collects the
    // result writes it.
    auto work = [c, id, delay, body](Outcome& o, const std::atomic<bool>& cancelled) mutable {
      return run_locked(*c, id, delay, cancelled.load(), body, o);
    };
    // start fails if another thread took the slot after the check above. Work that ends within the
    // 10 ms wait answers its real code at once, so a caller may not see 3123 at all.
    if (!worker.start(id, call, std::move(work), cursor) || !worker.collect(id, call, kPollWait, code, out))
      return answer(cda, kWouldBlock, call);
    apply(cda, out);
    return answer(cda, code, call);
  }
  // Here the body runs on the caller's thread and ends before the return, which is why bodies
  // without the background flag may capture by reference.
  code = run_locked(*cursor, id, delay, false, body, out);
  apply(cda, out);
  return answer(cda, code, call);
}

// A zero or negative skip means tightly packed elements: bufl 20 with skip 0 gives a stride of 20,
// while skip 32 steps over whole 32-byte structures.
int32_t size_or_default(int32_t skip, int32_t fallback) { return skip > 0 ? skip : fallback; }

Define make_define(void* buf, int32_t bufl, int32_t ftype, int16_t* ind, uint16_t* rlen, uint16_t* rcode) {
  Define d;
  d.buf = static_cast<uint8_t*>(buf);
  d.bufl = bufl;
  d.ftype = ftype;
  d.ind = ind;
  d.rlen = rlen;
  d.rcode = rcode;
  return d;
}

Bind make_bind(void* buf, int32_t len, int32_t ftype, int16_t* ind, uint16_t* alen, uint16_t* arcode) {
  Bind b;
  b.buf = buf;
  b.len = len;
  b.ftype = ftype;
  b.ind = ind;
  b.alen = alen;
  b.arcode = arcode;
  return b;
}

}  // namespace

extern "C" {

int32_t oparse(cda_def* cursor, const char* sql, int32_t sqll, int32_t, uint32_t) {
  return on_cursor(cursor, "oparse", kCallOparse, [&](Cursor& c, Outcome& out) { return c.parse(sql, sqll, out); });
}

int32_t oexec(cda_def* cursor) {
  return on_cursor(
      cursor, "oexec", kCallOexec, [](Cursor& c, Outcome& out) { return c.execute(out); }, true);
}

// The counts are captured by value for the worker. The bound buffers are not copied here, so in
// non-blocking mode they must stay valid until the result is collected.
int32_t oexn(cda_def* cursor, int32_t iters, int32_t rowoff) {
  return on_cursor(
      cursor, "oexn", kCallOexn, [=](Cursor& c, Outcome& out) { return c.execute_array(out, iters, rowoff); }, true);
}

int32_t oexfet(cda_def* cursor, uint32_t nrows, int32_t cancel, int32_t exact) {
  return on_cursor(
      cursor, "oexfet", kCallOexfet,
      [=](Cursor& c, Outcome& out) { return c.exec_fetch(nrows, cancel != 0, exact != 0, out); }, true);
}

int32_t ofen(cda_def* cursor, int32_t nrows) {
  return on_cursor(
      cursor, "ofen", kCallOfen, [=](Cursor& c, Outcome& out) { return c.fetch(nrows, out); }, true);
}

// Same as ofen with one row, but under its own call number: a pending ofetch must be collected by
// ofetch, and ofen answers 3123 meanwhile.
int32_t ofetch(cda_def* cursor) {
  return on_cursor(
      cursor, "ofetch", kCallOfetch, [](Cursor& c, Outcome& out) { return c.fetch(1, out); }, true);
}

// Interrupts the cursor's running call when there is one (from any thread,
// without waiting for the login); otherwise ends the cursor's open query.
int32_t ocan(cda_def* cursor) {
  if (!cursor) return -kInvalidCursor;
  if (int code = enter_call("ocan")) return answer(cursor, code, kCallOcan);
  auto c = find_cursor(cursor);
  if (!c) return answer(cursor, kInvalidCursor, kCallOcan);
  Login& login = c->login();
  const uint64_t id = cursor->handle;
  // A running call answers 1013; the data area stays the running call's to write.
  if (login.interrupt(id)) return 0;
  // Reached when interrupt found nothing running for this cursor: the work may be queued or
  // already finished. A finished call is not undone; ocan answers 0 and the result still waits to
  // be collected.
  if (login.background().cancel(id, [&] { login.interrupt(id); })) return 0;
  // The pending call belongs to another cursor of the login, so this cursor's query cannot be
  // ended now.
  if (login.background().busy()) return answer(cursor, kWouldBlock, kCallOcan);
  Outcome out;
  auto body = [](Cursor& k, Outcome&) { return k.cancel(); };
  const int code = run_locked(*c, id, 0, false, body, out);
  apply(cursor, out);
  return answer(cursor, code, kCallOcan);
}

int32_t odescr(cda_def* cursor, int32_t pos, int32_t* dbsize, int16_t* dbtype, char* cbuf, int32_t* cbufl,
               int32_t* dsize, int16_t* prec, int16_t* scale, int16_t* nullok) {
  return on_cursor(cursor, "odescr", kCallOdescr, [&](Cursor& c, Outcome&) {
    ColumnInfo info;
    if (int code = c.describe(pos, info)) return code;
    const ColumnType& t = info.type;
    if (dbsize) *dbsize = t.size;
    if (dbtype) *dbtype = t.type;
    if (cbufl) {
      // With name EMPNO, a size of 3 copies "EMP" without terminator and answers 3, and a size of
      // 10 copies all five letters, terminates them and answers 5. A size of exactly 5 leaves no
      // terminator. With a null `cbuf` the full length is answered.
      const size_t room = cbuf && *cbufl > 0 ? static_cast<size_t>(*cbufl) : 0;
      const size_t n = cbuf ? std::min(info.name.size(), room) : info.name.size();
      if (cbuf && n) std::memcpy(cbuf, info.name.data(), n);
      if (cbuf && n < room) cbuf[n] = 0;
      *cbufl = static_cast<int32_t>(n);
    }
    if (dsize) {
      switch (t.type) {
        // NUMBER(7,2) answers 9, and a number without precision 40. Raw data counts two characters
        // a byte, so 16 bytes answer 32.
        case 2: *dsize = t.precision ? t.precision + 2 : 40; break;
        case 12: *dsize = 19; break;
        case 23: *dsize = 2 * t.size; break;
        default: *dsize = t.size; break;
      }
    }
    if (prec) *prec = t.type == 2 ? t.precision : 0;
    if (scale) *scale = t.type == 2 ? t.scale : 0;
    if (nullok) *nullok = info.nullable ? 1 : 0;
    return 0;
  });
}

int32_t odefin(cda_def* cursor, int32_t pos, void* buf, int32_t bufl, int32_t ftype, int32_t, int16_t* indp,
               const char*, int32_t, int32_t, uint16_t* rlen, uint16_t* rcode) {
  return on_cursor(cursor, "odefin", kCallOdefin, [&](Cursor& c, Outcome&) {
    return c.define(pos, make_define(buf, bufl, ftype, indp, rlen, rcode));
  });
}

int32_t odefinps(cda_def* cursor, uint8_t opcode, int32_t pos, void* bufctx, int32_t bufl, int32_t ftype, int32_t,
                 int16_t* indp, const char*, int32_t, int32_t, uint16_t* rlen, uint16_t* rcode, int32_t buf_skip,
                 int32_t ind_skip, int32_t len_skip, int32_t rc_skip) {
  return on_cursor(cursor, "odefinps", kCallOdefin, [&](Cursor& c, Outcome&) {
    // For opcode 0 `bufctx` is a context and not a buffer, so buffer and size are left empty and
    // osetpi supplies them piece by piece.
    Define d = make_define(opcode == 0 ? nullptr : bufctx, opcode == 0 ? 0 : bufl, ftype, indp, rlen, rcode);
    if (opcode == 0) {
      d.piecewise = true;
      d.ctx = bufctx;
    } else {
      d.buf_skip = static_cast<size_t>(size_or_default(buf_skip, bufl));
      d.ind_skip = static_cast<size_t>(size_or_default(ind_skip, 2));
      d.len_skip = static_cast<size_t>(size_or_default(len_skip, 2));
      d.rc_skip = static_cast<size_t>(size_or_default(rc_skip, 2));
    }
    return c.define(pos, d);
  });
}

int32_t obndrn(cda_def* cursor, int32_t sqlvn, void* progv, int32_t progvl, int32_t ftype, int32_t, int16_t* indp,
               const char*, int32_t, int32_t) {
  return on_cursor(cursor, "obndrn", kCallObind, [&](Cursor& c, Outcome&) {
    return c.bind(nullptr, 0, sqlvn, make_bind(progv, progvl, ftype, indp, nullptr, nullptr));
  });
}

int32_t obndra(cda_def* cursor, const char* sqlvar, int32_t sqlvl, void* progv, int32_t progvl, int32_t ftype,
               int32_t, int16_t* indp, uint16_t* alen, uint16_t* arcode, uint32_t maxarr_len, uint32_t*,
               const char*, int32_t, int32_t) {
  return on_cursor(cursor, "obndra", kCallObind, [&](Cursor& c, Outcome&) {
    // The array test comes first, so a call with both faults answers the unsupported type. The
    // cast gives the lambda a single return type, int.
    if (maxarr_len != 0 || !sqlvar) return static_cast<int>(maxarr_len ? kUnsupportedType : kIllegalVariable);
    return c.bind(sqlvar, sqlvl, 0, make_bind(progv, progvl, ftype, indp, alen, arcode));
  });
}

int32_t obindps(cda_def* cursor, uint8_t opcode, const char* sqlvar, int32_t sqlvl, void* pvctx, int32_t progvl,
                int32_t ftype, int32_t, int16_t* indp, uint16_t* alen, uint16_t* arcode, int32_t pv_skip,
                int32_t ind_skip, int32_t alen_skip, int32_t rc_skip, uint32_t, uint32_t*, const char*, int32_t,
                int32_t) {
  return on_cursor(cursor, "obindps", kCallObind, [&](Cursor& c, Outcome&) {
    if (!sqlvar) return static_cast<int>(kIllegalVariable);
    Bind b = make_bind(opcode == 0 ? nullptr : pvctx, progvl, ftype, indp, alen, arcode);
    if (opcode == 0) {
      b.piecewise = true;
      b.ctx = pvctx;
    } else {
      // A negative progvl falls back to 0, because converting it to size_t would give a huge
      // stride.
      b.buf_skip = static_cast<size_t>(size_or_default(pv_skip, progvl > 0 ? progvl : 0));
      b.ind_skip = static_cast<size_t>(size_or_default(ind_skip, 2));
      b.alen_skip = static_cast<size_t>(size_or_default(alen_skip, 2));
      b.rc_skip = static_cast<size_t>(size_or_default(rc_skip, 2));
    }
    return c.bind(sqlvar, sqlvl, 0, b);
  });
}

int32_t ogetpi(cda_def* cursor, uint8_t* piece, void** ctxp, uint32_t* iterp, uint32_t* indexp) {
  return on_cursor(cursor, "ogetpi", kCallOgetpi, [&](Cursor& c, Outcome&) {
    uint8_t p = 0;
    void* ctx = nullptr;
    // The outputs are written after success alone; on a failure the caller's variables keep their
    // values.
    if (int code = c.get_piece(p, ctx)) return code;
    if (piece) *piece = p;
    if (ctxp) *ctxp = ctx;
    if (iterp) *iterp = 0;
    if (indexp) *indexp = 0;
    return 0;
  });
}

int32_t osetpi(cda_def* cursor, uint8_t piece, void* bufp, uint32_t* lenp) {
  // For a fetch, ofetch later fills the buffer and updates the length, so both pointers must stay
  // valid until that ofetch has answered its result.
  return on_cursor(cursor, "osetpi", kCallOsetpi,
                   [&](Cursor& c, Outcome&) { return c.set_piece(piece, bufp, lenp); });
}

int32_t oflng(cda_def* cursor, int32_t pos, void* buf, int32_t bufl, int32_t, uint32_t* retl, int32_t offset) {
  return on_cursor(cursor, "oflng", kCallOflng,
                   [&](Cursor& c, Outcome&) { return c.long_chunk(pos, buf, bufl, retl, offset); });
}

}  // extern "C"

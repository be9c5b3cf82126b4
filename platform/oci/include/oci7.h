/* Client library of the classic database driver: logins, cursors, binds,
 * defines, array fetches and LONG data in pieces, over SQLite databases named
 * by aliases (see README.md beside this header).
 *
 * Every call returns 0 on success and otherwise the negated return code, which
 * it also leaves in the `rc` field of the data area it was given (a login data
 * area for the login calls, a cursor data area for the cursor calls).
 * `oerhms` gives the text of a code as "ORA-nnnnn: text". The data areas are
 * allocated and zeroed by the caller; the library marks the ones it opened and
 * answers 1001 (cursor) or 1012 (login) for any other. */
#ifndef GX_OCI7_H
#define GX_OCI7_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define GXOCI_API __attribute__((visibility("default")))
#else
#define GXOCI_API
#endif

/* A cursor data area; a login data area has the same shape. 64 bytes. */
typedef struct cda_def {
  int16_t  v2_rc;           /*  0: the return code of the last call, negated            */
  uint16_t sql_kind;        /*  2: kind of the statement last parsed (GXOCI_SQL_...)     */
  uint32_t rows_processed;  /*  4: rows fetched so far, or rows the last statement changed */
  uint16_t parse_offset;    /*  8: offset of the failing token in the last parsed text   */
  uint8_t  call;            /* 10: the call that set `rc` (GXOCI_CALL_...)                */
  uint8_t  reserved_11;
  uint16_t rc;              /* 12: return code of the last call: 0, 1403, 1405, 3130 ... */
  uint8_t  warning;         /* 14: 1 when a fetched value was truncated                   */
  uint8_t  reserved_15;
  uint32_t reserved_16;
  uint8_t  rowid[16];       /* 20: row id of the last row inserted or fetched (64-bit,
                                   little-endian, in the first 8 bytes)                  */
  uint32_t backend_code;    /* 36: SQLite's extended result code of the last failure     */
  uint32_t magic;           /* 40: set by olog and oopen                                  */
  uint32_t reserved_44;
  uint64_t handle;          /* 48: the library's number of the login or cursor            */
  uint8_t  reserved_56[8];
} cda_def;
typedef cda_def lda_def;

/* The host data area of a login: 512 bytes, zeroed by the caller before olog. */
typedef struct hda_def {
  uint32_t magic;
  uint32_t reserved_4;
  uint64_t handle;
  uint8_t  reserved_16[496];
} hda_def;

#ifdef __cplusplus
static_assert(sizeof(cda_def) == 64, "cursor data area is 64 bytes");
static_assert(sizeof(hda_def) == 512, "host data area is 512 bytes");
static_assert(__builtin_offsetof(cda_def, rows_processed) == 4, "rows processed at byte 4");
static_assert(__builtin_offsetof(cda_def, rc) == 12, "return code at byte 12");
static_assert(__builtin_offsetof(cda_def, rowid) == 20, "row id at byte 20");
#else
_Static_assert(sizeof(cda_def) == 64, "cursor data area is 64 bytes");
_Static_assert(sizeof(hda_def) == 512, "host data area is 512 bytes");
#endif

/* Internal types reported by odescr and external types of binds and defines. */
enum {
  GXOCI_VARCHAR2 = 1,      /* text, no terminator                                    */
  GXOCI_NUMBER = 2,        /* the 1 to 22-byte variable-length number format        */
  GXOCI_INTEGER = 3,       /* signed binary integer of 1, 2, 4 or 8 bytes           */
  GXOCI_FLOAT = 4,         /* binary floating point of 4 or 8 bytes                 */
  GXOCI_STRING = 5,        /* text with a terminating zero byte                      */
  GXOCI_LONG = 8,          /* long text                                              */
  GXOCI_VARCHAR = 9,       /* 2-byte length, then the text                           */
  GXOCI_DATE = 12,         /* 7 bytes: century+100, year+100, month, day, hour+1,
                              minute+1, second+1                                     */
  GXOCI_VARRAW = 15,       /* 2-byte length, then the bytes                          */
  GXOCI_RAW = 23,          /* bytes                                                  */
  GXOCI_LONG_RAW = 24,     /* long bytes                                             */
  GXOCI_LONG_VARCHAR = 94, /* 4-byte length, then the text                           */
  GXOCI_LONG_VARRAW = 95,  /* 4-byte length, then the bytes                          */
  GXOCI_CHAR = 96          /* text padded with blanks to the buffer's length        */
};

/* Return codes the callers test. */
enum {
  GXOCI_NO_DATA = 1403,          /* no (more) rows                                     */
  GXOCI_NULL_VALUE = 1405,       /* a null was fetched into a define without indicator */
  GXOCI_TRUNCATED = 1406,        /* a fetched value was cut to its buffer              */
  GXOCI_FETCH_SEQUENCE = 1002,   /* fetch without an executed query                    */
  GXOCI_NOT_IN_SELECT = 1007,    /* describe or define past the last column            */
  GXOCI_NO_TABLE = 942,          /* table or view does not exist                       */
  GXOCI_NEED_PIECE = 3129,       /* oexec wants the next piece of a piecewise bind     */
  GXOCI_PIECE_PENDING = 3130,    /* ofetch wants a buffer for the next piece           */
  GXOCI_INVALID_LOGIN = 1017,    /* wrong user name or password                        */
  GXOCI_UNKNOWN_ALIAS = 12154,   /* the connect string names no known database         */
  GXOCI_INVALID_CURSOR = 1001,
  GXOCI_NOT_LOGGED_ON = 1012,
  GXOCI_CANCELLED = 1013,        /* the call was interrupted by ocan                   */
  GXOCI_WOULD_BLOCK = 3123       /* a non-blocking call is still running: call again   */
};

/* Piece codes of ogetpi and osetpi. */
enum { GXOCI_ONE_PIECE = 0, GXOCI_FIRST_PIECE = 1, GXOCI_NEXT_PIECE = 2, GXOCI_LAST_PIECE = 3 };

/* Statement kinds left in `sql_kind`. */
enum {
  GXOCI_SQL_OTHER = 0, GXOCI_SQL_DDL = 1, GXOCI_SQL_INSERT = 3, GXOCI_SQL_SELECT = 4,
  GXOCI_SQL_UPDATE = 5, GXOCI_SQL_DELETE = 9, GXOCI_SQL_BLOCK = 34
};

/* Process set-up (mode 0 or 1); logins work without it too. */
GXOCI_API int32_t opinit(int32_t mode);

/* Logs on. `uid` holds "user/password@alias", "user/password" (the alias
 * "default") when `pswd` and `conn` are both null; otherwise it is the user
 * name alone, with `pswd` and `conn` taken as they are ('/' and '@' in any of
 * the three are no separators). A length of -1 means a zero-terminated text.
 * Auto-commit is on after a logon. */
GXOCI_API int32_t olog(lda_def* lda, void* hda, const char* uid, int32_t uidl, const char* pswd,
                       int32_t pswdl, const char* conn, int32_t connl, uint32_t mode);
/* Logs off: closes the login's cursors and rolls back uncommitted work. */
GXOCI_API int32_t ologof(lda_def* lda);
/* Writes "ORA-nnnnn: text" of `rcode` (the login's own text for its last
 * failure) into `buf`, cut to `bufsiz` - 1 bytes and terminated; returns its length. */
GXOCI_API int32_t oerhms(lda_def* lda, int16_t rcode, char* buf, int32_t bufsiz);

/* Auto-commit on (commits pending work) and off; commit; roll back. */
GXOCI_API int32_t ocon(lda_def* lda);
GXOCI_API int32_t ocof(lda_def* lda);
GXOCI_API int32_t ocom(lda_def* lda);
GXOCI_API int32_t orol(lda_def* lda);

/* Opens a cursor on a login; `dbn`, `arsize` and `uid` are not used. */
GXOCI_API int32_t oopen(cda_def* cursor, lda_def* lda, const char* dbn, int32_t dbnl, int32_t arsize,
                        const char* uid, int32_t uidl);
GXOCI_API int32_t oclose(cda_def* cursor);
/* Parses a statement (length -1: zero-terminated). Placeholders are ":name"
 * and ":n". `defflg` and `lngflg` are accepted; errors show at once. */
GXOCI_API int32_t oparse(cda_def* cursor, const char* sql, int32_t sqll, int32_t defflg, uint32_t lngflg);
/* Runs the parsed statement with the values the bound buffers hold now. */
GXOCI_API int32_t oexec(cda_def* cursor);
/* Runs an INSERT, UPDATE, DELETE or block once for each element of the bound
 * arrays from `rowoff` up to `iters` - 1 (at most 32767), in one transaction;
 * `rows_processed` counts the rows of all of them (on a failure, of those
 * before it, which stay). Other statements take one element. */
GXOCI_API int32_t oexn(cda_def* cursor, int32_t iters, int32_t rowoff);
/* Runs a query and fetches `nrows` rows; `cancel` closes the query after the
 * fetch; `exact` makes more than `nrows` rows an error (1422). */
GXOCI_API int32_t oexfet(cda_def* cursor, uint32_t nrows, int32_t cancel, int32_t exact);
/* Fetches up to `nrows` rows into the defined arrays; 1403 once the rows end
 * (also together with the last rows); `rows_processed` counts every row fetched. */
GXOCI_API int32_t ofen(cda_def* cursor, int32_t nrows);
GXOCI_API int32_t ofetch(cda_def* cursor);
/* Interrupts the cursor's running call, from any thread and without waiting
 * for it (the call answers 1013; ocan then leaves the data area to it); with
 * nothing running, ends the cursor's open query, the statement staying parsed. */
GXOCI_API int32_t ocan(cda_def* cursor);

/* Non-blocking mode of a login: oexec, oexn, oexfet, ofen and ofetch run on
 * the login's own thread and answer 3123 until their work is done; the same
 * call made again then answers its result. Other calls on the login answer
 * 3123 meanwhile. onbclr returns to blocking calls. */
GXOCI_API int32_t onbset(lda_def* lda);
GXOCI_API int32_t onbclr(lda_def* lda);

/* Describes select-list item `pos` (from 1): size, internal type, name (in:
 * buffer size; out: name length), display size, precision, scale, nullability.
 * Past the last item: 1007. Any pointer may be null. */
GXOCI_API int32_t odescr(cda_def* cursor, int32_t pos, int32_t* dbsize, int16_t* dbtype, char* cbuf,
                         int32_t* cbufl, int32_t* dsize, int16_t* prec, int16_t* scale, int16_t* nullok);

/* Defines the output buffer of select-list item `pos`: an array of elements of
 * `bufl` bytes, with arrays of indicators, returned lengths and column codes
 * (each may be null). Formats (`fmt`) are not used. */
GXOCI_API int32_t odefin(cda_def* cursor, int32_t pos, void* buf, int32_t bufl, int32_t ftype, int32_t scale,
                         int16_t* indp, const char* fmt, int32_t fmtl, int32_t fmtt, uint16_t* rlen,
                         uint16_t* rcode);
/* opcode 0: the item is fetched in pieces (ogetpi, osetpi, ofetch) and
 * `bufctx` is the context ogetpi reports; opcode 1: `bufctx` is the buffer and
 * the skips are the strides of the four arrays (0: their element sizes). */
GXOCI_API int32_t odefinps(cda_def* cursor, uint8_t opcode, int32_t pos, void* bufctx, int32_t bufl,
                           int32_t ftype, int32_t scale, int16_t* indp, const char* fmt, int32_t fmtl,
                           int32_t fmtt, uint16_t* rlen, uint16_t* rcode, int32_t buf_skip, int32_t ind_skip,
                           int32_t len_skip, int32_t rc_skip);

/* Binds placeholder ":n" to a buffer read when the statement runs. An
 * indicator of -1 binds a null. For oexn the buffer is an array: element i at
 * `progv` + i * `progvl`, its indicator and length at `indp` + i and `alen` + i.
 * External type 11 (ROWID) binds the 16 bytes of a data area's `rowid`. */
GXOCI_API int32_t obndrn(cda_def* cursor, int32_t sqlvn, void* progv, int32_t progvl, int32_t ftype,
                         int32_t scale, int16_t* indp, const char* fmt, int32_t fmtl, int32_t fmtt);
/* Binds a placeholder by name (with or without its colon); for a procedure
 * call the buffer also receives what the procedure writes back, with its
 * length in `*alen` and its code in `*arcode` when given. `maxarr_len` must be 0. */
GXOCI_API int32_t obndra(cda_def* cursor, const char* sqlvar, int32_t sqlvl, void* progv, int32_t progvl,
                         int32_t ftype, int32_t scale, int16_t* indp, uint16_t* alen, uint16_t* arcode,
                         uint32_t maxarr_len, uint32_t* curele, const char* fmt, int32_t fmtl, int32_t fmtt);
/* opcode 0: the value is sent in pieces: oexec answers 3129, ogetpi names the
 * bind by its `pvctx`, osetpi hands each piece (code 3 for the last), oexec
 * again, until oexec answers 0. opcode 1: an ordinary bind of `pvctx`. */
GXOCI_API int32_t obindps(cda_def* cursor, uint8_t opcode, const char* sqlvar, int32_t sqlvl, void* pvctx,
                          int32_t progvl, int32_t ftype, int32_t scale, int16_t* indp, uint16_t* alen,
                          uint16_t* arcode, int32_t pv_skip, int32_t ind_skip, int32_t alen_skip,
                          int32_t rc_skip, uint32_t maxsiz, uint32_t* cursiz, const char* fmt, int32_t fmtl,
                          int32_t fmtt);
/* The pending piece: its code (first or next), the bind's or define's context. */
GXOCI_API int32_t ogetpi(cda_def* cursor, uint8_t* piece, void** ctxp, uint32_t* iterp, uint32_t* indexp);
/* Hands the buffer of the pending piece: for a bind, the piece's bytes and
 * length; for a fetch, the buffer and its size, which ofetch replaces by the
 * number of bytes received. */
GXOCI_API int32_t osetpi(cda_def* cursor, uint8_t piece, void* bufp, uint32_t* lenp);
/* Copies up to `bufl` bytes of the LONG item `pos` of the current row from
 * byte `offset` on; `*retl` gets the number copied. */
GXOCI_API int32_t oflng(cda_def* cursor, int32_t pos, void* buf, int32_t bufl, int32_t dtype, uint32_t* retl,
                        int32_t offset);

/* The login the global-transaction switch `xaosw` opened for the calling
 * thread and the database name ("DB=" of its open string; `length` null or
 * -1: zero-terminated): written into `lda`, which then serves as a logged-on
 * data area; the login belongs to the switch (no ologof). Without one, 1012. */
GXOCI_API int32_t sqlld2(lda_def* lda, const char* name, int32_t* length);

/* The X/Open XA switch of the library (xa.h of the transaction kit). */
struct xa_switch_t;
GXOCI_API extern struct xa_switch_t xaosw;

#ifdef __cplusplus
}
#endif

#endif

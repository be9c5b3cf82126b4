/* An XA resource manager over libpq: each branch is a PostgreSQL transaction
 * on a connection of its own, ended with PREPARE TRANSACTION and completed
 * with COMMIT PREPARED or ROLLBACK PREPARED; xa_recover reads
 * pg_prepared_xacts. The open string is a libpq connection string (at most
 * 256 bytes) naming one database; one resource manager id serves one
 * database.
 *
 * A thread that has started or resumed a branch reaches its connection
 * through pgxa_connection and runs its statements on it; the connection
 * stays the switch's. A branch is used by one thread at a time: joining a
 * branch that another thread holds active fails with XAER_PROTO. A branch
 * that changed nothing answers XA_RDONLY at prepare. */
#ifndef PG_XA_H
#define PG_XA_H

#include <libpq-fe.h>
#include <stddef.h>

#include "xa.h"

#ifdef __cplusplus
extern "C" {
#endif

extern struct xa_switch_t pgxa_switch;

/* The connection of the branch the calling thread is associated with in
 * that resource manager; null when none. */
PGconn* pgxa_connection(int rmid);

/* Global transaction ids: "gx:" + format id (8 hex digits) + ":" + the
 * global id in hex + ":" + the branch qualifier in hex, at most
 * PGXA_GID_MAX characters. pgxa_format_gid gives the length written (with
 * its NUL when size allows), or -1 for a null or over-long XID.
 * pgxa_parse_gid gives 1 and the XID for a gid of that form, else 0. */
#define PGXA_GID_MAX 199
int pgxa_format_gid(const XID* xid, char* out, size_t size);
int pgxa_parse_gid(const char* gid, XID* out);

#ifdef __cplusplus
}
#endif

#endif

/* What libgxct offers beyond FreeTDS's published headers: the thread
 * resource that cs_config hands out, and the connection names that
 * cs_objects keeps. */
#ifndef GXCT_EXT_H
#define GXCT_EXT_H

#include <cspublic.h>

#ifdef __cplusplus
extern "C" {
#endif

/* cs_config(context, CS_GET, CS_THREAD_RESOURCE, &record, CS_UNUSED, &length). */
#define CS_THREAD_RESOURCE 9147
/* The object type of connection names in cs_objects. */
#define CS_CONNECTNAME 1

/* Writes the calling thread's id (8 bytes) into buffer; *outlen gets its length. */
typedef CS_RETCODE (*CS_THRDID_FUNC)(CS_VOID* buffer, CS_INT buflen, CS_INT* outlen);

/* The thread functions of a context. */
typedef struct _cs_thread {
  CS_THRDID_FUNC thread_id;
} CS_THREAD;

#ifdef __cplusplus
}
#endif

#endif

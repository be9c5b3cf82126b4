/* Test control of the kit: a status injected into the next call of a named
 * operation. For tests only; programs that use the kit never include it. */
#ifndef TXKIT_TEST_H
#define TXKIT_TEST_H

#include "txkit/status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The next call of `operation` (a kit call's name, such as "tran_Begin" or
 * "threadTid_Begin") answers `status` and does nothing else. */
void txkit_test_fail_next(const char* operation, encina_status_t status);

/* Forgets every injected status. */
void txkit_test_reset(void);

/* Crash points: the process gets SIGKILL when it reaches the named point
 * ("after_first_prepare", "after_every_prepare", "after_decision",
 * "after_first_commit", "after_every_commit", "before_finish", and for an
 * imported transaction "after_prepared_record", before its yes vote is
 * sent). Null disarms. */
void txkit_test_crash_at(const char* point);

/* Called before every write to a disk's page; a non-zero errno fails it. */
typedef int (*txkit_test_write_hook_t)(const char* disk, unsigned page);
void txkit_test_set_write_hook(txkit_test_write_hook_t hook);
/* Called for every sync of a logical volume. */
typedef void (*txkit_test_sync_hook_t)(void);
void txkit_test_set_sync_hook(txkit_test_sync_hook_t hook);

/* Forgets the restart files, volumes and open logs of this process, as a
 * new process would start (the files stay). */
void txkit_test_forget_storage(void);

#ifdef __cplusplus
}
#endif

#endif

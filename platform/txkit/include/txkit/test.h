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

#ifdef __cplusplus
}
#endif

#endif

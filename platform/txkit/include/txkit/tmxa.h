/* The kit's XA side: resource managers are registered with their switch
 * before tmxa_Init; each thread opens a resource manager (xa_open) before
 * its first call to it and closes it (xa_close) when the thread ends. The
 * kit's branch ids: its format id, the global id = the application id
 * (tran_ApplIdLocal, 12 bytes) followed by the transaction id (4 bytes,
 * big-endian), the branch qualifier = the resource manager id (4 bytes,
 * big-endian). ax_reg and ax_unreg (xa.h) serve switches with TMREGISTER. */
#ifndef TXKIT_TMXA_H
#define TXKIT_TMXA_H

#include "txkit/status.h"
#include "xa.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TMXA_FORMAT_ID 0x47584B54L /* "GXKT" */
#define TMXA_MAX_INFO 256          /* bytes of an open or close string */
#define TMXA_MAX_RMS 32

/* Registers a resource manager; its id (from 1) in *rmid. `flags` is the
 * resource manager's thread mode, kept and not used. */
encina_status_t tmxa_RegisterRMI(const char* openInfo, const char* closeInfo, struct xa_switch_t* xaSwitch,
                                 unsigned long flags, unsigned long* rmid);
/* Closes the registration. */
encina_status_t tmxa_Init(void);
/* Opens every resource manager on the calling thread. TMXA_OPEN_FAILED
 * when one refused; the others are open, and the refused one is opened
 * again before the thread's next call to it. */
encina_status_t tmxa_OpenRMIs(void);

#ifdef __cplusplus
}
#endif

#endif

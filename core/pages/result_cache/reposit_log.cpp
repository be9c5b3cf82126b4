// The cache's messages and their severities.
#include "reposit_log.h"

#include "cond_val_list.h"
#include "gx/log_args.h"
#include "gx/reposit.h"

// Each method hands GXLogMsg a message id, a severity and the message's arguments, together with
// the log and the texts this object holds. Expiries and hits are informational; refused entries
// and flush troubles are warnings.
void RepositLog::Expired(unsigned long count) const {
  GXLogMsg(m_log.get(), m_messages.get(), GXMSG_REPOSIT_EXPIRED, GX_SEV_INFO, 0, count);
}

void RepositLog::Hit() const {
  GXLogMsg(m_log.get(), m_messages.get(), GXMSG_REPOSIT_HIT, GX_SEV_INFO, 0);
}

void RepositLog::Exists() const {
  GXLogMsg(m_log.get(), m_messages.get(), GXMSG_REPOSIT_EXISTS, GX_SEV_WARNING, 0);
}

void RepositLog::BadCriteria(size_t length) const {
  // The limit goes along with the actual length, so that the message can show both.
  GXLogMsg(m_log.get(), m_messages.get(), GXMSG_REPOSIT_BADCRITERIA, GX_SEV_WARNING, 0, length, GX_CRITERIA_TEXT_MAX);
}

void RepositLog::FlushFailed(uint32_t host, uint32_t port, unsigned long code) const {
  GXLogMsg(m_log.get(), m_messages.get(), GXMSG_REPOSIT_FLUSH_FAILED, GX_SEV_WARNING, 0, host, port, code);
}

void RepositLog::FlushDropped(size_t waiting) const {
  GXLogMsg(m_log.get(), m_messages.get(), GXMSG_REPOSIT_FLUSH_DROPPED, GX_SEV_WARNING, 0, waiting);
}

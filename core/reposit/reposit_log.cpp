// The cache's messages and their severities.
#include "reposit_log.h"

#include "cond_val_list.h"
#include "gx/reposit.h"

// The arguments after the severity are pairs of a kind and a value, closed by GX_MSGARG_END; the
// cast gives the number the type long that BadCriteria passes too.
void RepositLog::Expired(unsigned long count) const {
  GXLogMsgEL(m_log.get(), m_messages.get(), GXMSG_REPOSIT_EXPIRED, GX_SEV_INFO, 0, GX_MSGARG_NUMBER,
             static_cast<long>(count), GX_MSGARG_END);
}

void RepositLog::Hit() const {
  GXLogMsgEL(m_log.get(), m_messages.get(), GXMSG_REPOSIT_HIT, GX_SEV_INFO, 0, GX_MSGARG_END);
}

void RepositLog::Exists() const {
  GXLogMsgEL(m_log.get(), m_messages.get(), GXMSG_REPOSIT_EXISTS, GX_SEV_WARNING, 0, GX_MSGARG_END);
}

// Logs the length found and then the limit GX_CRITERIA_TEXT_MAX, in that order; the text itself is
// not passed.
void RepositLog::BadCriteria(size_t length) const {
  GXLogMsgEL(m_log.get(), m_messages.get(), GXMSG_REPOSIT_BADCRITERIA, GX_SEV_WARNING, 0, GX_MSGARG_NUMBER,
             static_cast<long>(length), GX_MSGARG_NUMBER, static_cast<long>(GX_CRITERIA_TEXT_MAX),
             GX_MSGARG_END);
}

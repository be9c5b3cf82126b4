// Failure logging of the evaluator: every failure is one record of id
// GXM_EVAL_FAILURE whose text is another message of "gxeval" with the
// expression (or the format) appended, at most kMaxLogText characters.
#include <string>

#include "eval_mgr.h"
#include "eval_module.h"
#include "gx/log_args.h"

namespace {

constexpr size_t kMaxLogText = 398;

}  // namespace

void GXEvalMgr::LogFailure(const char* built, const char* appended) {
  GXPtr<IGXEventLog> log = m_module ? m_module->EventLog() : GXPtr<IGXEventLog>();
  if (!log) return;
  std::string text = built ? built : "";
  text += ' ';
  text += appended ? appended : "";
  if (text.size() > kMaxLogText) text.resize(kMaxLogText);
  GXLogMsg(log.get(), m_module->MsgDB(), GXM_EVAL_FAILURE, GX_SEV_INFO, 0, text);
}

void GXEvalMgr::LogParseFailure(HRESULT hr, const char* expression) {
  if (!m_module) return;
  LogFailure(GXMsgText(m_module->MsgDB(), GXM_EVAL_PARSEFAILED, hr).c_str(), expression);
}

void GXEvalMgr::LogWrongType(const char* expression) {
  if (!m_module) return;
  LogFailure(GXMsgText(m_module->MsgDB(), GXM_EVAL_WRONGTYPE).c_str(), expression);
}

void GXEvalMgr::LogFormatFailure(HRESULT hr, tagGXDBTYPE type, const char* format) {
  if (!m_module) return;
  LogFailure(GXMsgText(m_module->MsgDB(), GXM_EVAL_FMTFAILED, hr, type).c_str(), format);
}

// Failure logging of the evaluator: every failure is one record of id
// GXM_EVAL_FAILURE whose text is another message of "gxeval" with the
// expression (or the format) appended, at most kMaxLogText characters.
#include <memory>
#include <string>

#include "eval_mgr.h"
#include "eval_module.h"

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
  GXLogMsgEL(log.get(), m_module->MsgDB(), GXM_EVAL_FAILURE, GX_SEV_INFO, 0, GX_MSGARG_STRING, text.c_str(),
             GX_MSGARG_END);
}

void GXEvalMgr::LogParseFailure(HRESULT hr, const char* expression) {
  if (!m_module) return;
  std::unique_ptr<char[]> built(
      GXGetMsgStr(m_module->MsgDB(), GXM_EVAL_PARSEFAILED, GX_MSGARG_NUMBER, static_cast<long>(hr), GX_MSGARG_END));
  LogFailure(built.get(), expression);
}

void GXEvalMgr::LogWrongType(const char* expression) {
  if (!m_module) return;
  std::unique_ptr<char[]> built(GXGetMsgStr(m_module->MsgDB(), GXM_EVAL_WRONGTYPE, GX_MSGARG_END));
  LogFailure(built.get(), expression);
}

void GXEvalMgr::LogFormatFailure(HRESULT hr, tagGXDBTYPE type, const char* format) {
  if (!m_module) return;
  std::unique_ptr<char[]> built(GXGetMsgStr(m_module->MsgDB(), GXM_EVAL_FMTFAILED, GX_MSGARG_NUMBER,
                                            static_cast<long>(hr), GX_MSGARG_NUMBER, static_cast<long>(type),
                                            GX_MSGARG_END));
  LogFailure(built.get(), format);
}

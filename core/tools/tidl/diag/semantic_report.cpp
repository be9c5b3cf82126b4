/*
 * Stores a finding in the element it concerns, prints it with file and line, and for an error
 * throws the element's address, so a handler catches a C_YaccToken pointer and can read the
 * message from it.
 */
#include "diag/semantic_report.h"

#include "driver/session.h"

namespace tidl {

std::string PlaceOf(C_YaccToken& element) {
  GXString* file = element.GetFileName();
  return (file ? file->str() : std::string()) + " (" + std::to_string(element.GetLineNo()) + ")";
}

void ReportSemantic(C_YaccToken& at, unsigned long id, long severity, const MsgArgs& args) {
  if (at.SetErrorMsg(g_pMsgDB(), id, severity, 0, args)) GXPrint(at.GetErrorMessage().str());
  if (severity == TIDL_SEV_ERROR) throw &at;
}

void ReportByLevel(C_YaccToken& at, unsigned long warning, unsigned long error, const MsgArgs& args) {
  // Without switches the level is 3, so the finding stays a warning.
  uint32_t level = theSwitches() ? theSwitches()->level : 3;
  if (level == 0) return;
  if (level <= 3) {
    ReportSemantic(at, warning, TIDL_SEV_WARNING, args);
  } else {
    ReportSemantic(at, error, TIDL_SEV_ERROR, args);
  }
}

}  // namespace tidl

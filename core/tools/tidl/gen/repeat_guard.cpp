#include "gen/repeat_guard.h"

#include "diag/semantic_report.h"
#include "elements/coclass.h"

namespace tidl {

bool RepeatGuard::Check(C_Class& coclass, const std::string& name, First current) {
  auto [at, added] = m_names.try_emplace(name, current);
  if (added) return false;
  const std::string first = at->second.Text();
  const std::string now = current.Text();
  if (first != now)
    ReportSemantic(coclass, TIDL_MSG_JAVA_NAME_TWO_SIGNATURES, TIDL_SEV_ERROR,
                   {coclass.GetName() ? coclass.GetName()->str() : std::string(), name, first, at->second.where, now,
                    current.where});
  return true;
}

bool RepeatGuard::Seen(C_Class& coclass, const std::string& name, JavaSignature signature, bool native,
                       const std::string& where) {
  return Check(coclass, name, First{std::string(), signature, native, where});
}

bool RepeatGuard::Seen(C_Class& coclass, const std::string& name, const std::string& signature,
                       const std::string& where) {
  return Check(coclass, name, First{signature, JavaSignature{}, false, where});
}

}  // namespace tidl

#include "gen/repeat_guard.h"

#include "diag/semantic_report.h"
#include "elements/coclass.h"

namespace tidl {

bool RepeatGuard::Seen(C_Class& coclass, const std::string& name, const std::string& signature,
                       const std::string& where) {
  auto [at, added] = m_names.try_emplace(name, First{signature, where});
  if (added) return false;
  if (at->second.signature != signature)
    ReportSemantic(coclass, TIDL_MSG_JAVA_NAME_TWO_SIGNATURES, TIDL_SEV_ERROR,
                   {coclass.GetName() ? coclass.GetName()->str() : std::string(), name, at->second.signature,
                    at->second.where, signature, where});
  return true;
}

}  // namespace tidl

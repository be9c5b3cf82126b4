/*
 * The outermost AncestryPhase hangs one answer store on the session and drops it when it ends;
 * lookups in between share that store.
 */
#include "elements/ancestry.h"

#include <memory>

#include "driver/session.h"

namespace tidl {

std::unordered_map<const void*, char>* AncestryAnswers::For(const char* question, const std::string& name) {
  Session* session = Session::Active();
  if (!session || !session->ancestry) return nullptr;
  // The '\0' keeps ("IsA", "B") and ("Is", "AB") from sharing a key.
  return &session->ancestry->m_answers[std::string(question) + '\0' + name];
}

AncestryPhase::AncestryPhase() {
  Session& session = Session::Current();
  if (session.ancestry) return;
  session.ancestry = std::make_unique<AncestryAnswers>();
  m_owner = true;
}

AncestryPhase::~AncestryPhase() {
  if (m_owner) Session::Current().ancestry.reset();
}

}  // namespace tidl

// The single steps and step lists of the library, in one place.
#include "step_lists.h"

#include <map>
#include <string>
#include <vector>

#include "bean_step.h"
#include "bind_step.h"
#include "dc_cache_step.h"
#include "dc_check_step.h"
#include "exec_step.h"
#include "gx/iids.h"
#include "gx/reqstep.h"
#include "internal_bean_step.h"
#include "req_step.h"
#include "req_step_copy.h"
#include "security_step.h"
#include "ship_or_prep_step.h"

namespace {

// The result cache's context name: the cache steps exist only beside it.
constexpr char kResultCacheName[] = "IID_IGXReposit";

enum class Needs { Always, ResultCache };

struct SingleStep {
  const char* name;
  GXReqStep* (*create)(GXReqStepModule*);
  Needs needs;
};

template <class Step>
GXReqStep* Make(GXReqStepModule* module) {
  return new (std::nothrow) Step(module);
}

template <class Step>
constexpr SingleStep Single(Needs needs) {
  return {Step::kName, &Make<Step>, needs};
}

// The step module's single steps, in the order they are registered.
const SingleStep kSingleSteps[] = {
    Single<GXReqStep_Bind>(Needs::Always),
    Single<GXReqStep_Exec>(Needs::Always),
    Single<GXReqStep_ShipOrPrep>(Needs::ResultCache),
    Single<GXReqStep_DCCheck>(Needs::ResultCache),
    Single<GXReqStep_DCCache>(Needs::ResultCache),
    Single<GXReqStep_Bean>(Needs::Always),
    Single<GXReqStep_InternalBean>(Needs::Always),
};

struct StepList {
  const char* name;
  std::vector<const char*> steps;  // copies of these single steps, in order
};

// The step module's lists, without the security step. A list with a member
// that was not made (the cache steps without the result cache) is left out.
const StepList kStepLists[] = {
    {GXREQ_STEPLIST_BASIC, {GXREQ_STEP_BIND, GXREQ_STEP_EXEC}},
    {GXREQ_STEPLIST_HTTP,
     {GXREQ_STEP_SHIPORPREP, GXREQ_STEP_DCCHECK, GXREQ_STEP_BIND, GXREQ_STEP_EXEC, GXREQ_STEP_DCCACHE}},
    {GXREQ_STEPLIST_REQP, {GXREQ_STEP_DCCHECK, GXREQ_STEP_BIND, GXREQ_STEP_EXEC, GXREQ_STEP_DCCACHE}},
};

// Where the security module puts its step: behind the first step (the HTTP
// list must prepare the request before its class can be checked), or in
// front of the list as its new head.
enum class Place { BehindHead, AsHead };

struct SecuredList {
  const char* name;
  Place place;
};

const SecuredList kSecuredLists[] = {
    {GXREQ_STEPLIST_HTTP, Place::BehindHead},
    {GXREQ_STEPLIST_REQP, Place::AsHead},
    {GXREQ_STEPLIST_BASIC, Place::AsHead},
};

using StepsByName = std::map<std::string, GXPtr<GXReqStep>>;

void Register(IGXContext* context, const char* name, IGXRequestStep* step) {
  context->SetObject(name, 0, 0, 0, step, 0, 0, 0);
}

bool HasResultCache(IGXContext* context) {
  GXPtr<IGXObject> cache;
  return context->GetObject(kResultCacheName, 0, 0, 0, cache.put(), 0) == GX_OK && cache;
}

StepsByName MakeSingleSteps(GXReqStepModule* module, IGXContext* context, bool withCache) {
  StepsByName made;
  for (const SingleStep& single : kSingleSteps) {
    if (single.needs == Needs::ResultCache && !withCache) continue;
    GXPtr<GXReqStep> step = GXPtr<GXReqStep>::Adopt(single.create(module));
    if (!step) continue;
    Register(context, single.name, step.get());
    made.emplace(single.name, step);
  }
  return made;
}

// The list's head, linked to the rest; empty when a member is missing or a
// copy fails (a list is registered whole or not at all).
GXPtr<IGXRequestStep> BuildList(const StepList& list, const StepsByName& singles) {
  std::vector<GXPtr<IGXRequestStep>> copies;
  for (const char* member : list.steps) {
    auto single = singles.find(member);
    if (single == singles.end()) return {};
    GXPtr<IGXRequestStep> copy = StepCopy(static_cast<IGXRequestStep*>(single->second.get()));
    if (!copy) return {};
    copies.push_back(copy);
  }
  for (size_t i = 0; i + 1 < copies.size(); ++i) copies[i]->NextStepInit(copies[i + 1].get());
  return copies.empty() ? GXPtr<IGXRequestStep>() : copies.front();
}

GXPtr<IGXRequestStep> RegisteredList(IGXContext* context, const char* name) {
  GXPtr<IGXObject> head;
  if (context->GetObject(name, 0, 0, 0, head.put(), 0) != GX_OK) return {};
  return head.as<IGXRequestStep>(IID_IGXRequestStep);
}

// Puts `security` behind the head. The step that followed the head is held
// until it follows the security step: relinking the head releases the head's
// reference to it, which may be the last one.
bool LinkBehindHead(IGXRequestStep* head, IGXRequestStep* security) {
  GXPtr<IGXRequestStep> rest;
  head->NextStep(nullptr, rest.put());
  head->NextStepInit(security);
  return security->NextStepInit(rest.get()) == GX_OK;
}

void SecureList(IGXContext* context, const SecuredList& list, IGXRequestStep* security) {
  GXPtr<IGXRequestStep> head = RegisteredList(context, list.name);
  if (!head) return;
  GXPtr<IGXRequestStep> copy = StepCopy(security);
  if (!copy) return;
  if (list.place == Place::BehindHead) {
    if (LinkBehindHead(head.get(), copy.get())) Register(context, list.name, head.get());
  } else if (copy->NextStepInit(head.get()) == GX_OK) {
    Register(context, list.name, copy.get());
  }
}

}  // namespace

void GXRegisterSteps(GXReqStepModule* module, IGXContext* context) {
  const StepsByName singles = MakeSingleSteps(module, context, HasResultCache(context));
  for (const StepList& list : kStepLists)
    if (GXPtr<IGXRequestStep> head = BuildList(list, singles)) Register(context, list.name, head.get());
}

void GXInsertSecuritySteps(GXReqStepModule* module, IGXContext* context) {
  GXPtr<GXReqStep> security = GXPtr<GXReqStep>::Adopt(Make<GXReqStep_Security>(module));
  if (!security) return;
  Register(context, GXReqStep_Security::kName, security.get());
  for (const SecuredList& list : kSecuredLists) SecureList(context, list, security.get());
}

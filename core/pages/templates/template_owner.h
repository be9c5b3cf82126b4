// What a template needs of the template module that made it: the templates
// its include tags name, and the module's event log. Templates made by
// GXCreateTemplate have no owner: their include tags write their bodies and
// they log nothing.
#pragma once

#include "gx/template.h"
#include "gx/types.h"

class GXTemplateOwner {
 public:
  // The template holds its owner counted.
  virtual unsigned long AddRef() = 0;
  virtual unsigned long Release() = 0;
  // The template an include tag names, resolved and loaded the way the owner
  // loads templates; `charset` is the including template's file character set
  // (empty when none). `fromData` says the name came from the template data or
  // the map (it may carry client input), not from the template's own text.
  // One reference for the caller on success.
  virtual HRESULT LoadIncluded(const char* path, const char* charset, bool fromData,
                               IGXTemplate** out) = 0;
  // Logs message `id` of the "gxtemplate" database at severity 1 with one text
  // argument (none when null).
  virtual void LogTemplateMessage(unsigned long id, const char* argument) = 0;
  // The budget of one generation of the owner's templates.
  virtual GXTemplateLimits Limits() const { return {}; }

 protected:
  ~GXTemplateOwner() = default;
};

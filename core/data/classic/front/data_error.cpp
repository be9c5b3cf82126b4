#include "data_error.h"

#include "gx/object.h"
#include "gx/ptr.h"

extern "C" GX_EXPORT void GXSaveError(IGXObject* source, IGXDataError* target) {
  if (!source) return;
  GXPtr<IGXError> error;
  if (source->QueryInterface(IID_IGXError, error.put_void()) != GX_OK || !error) return;
  char code[GX_DA_ERRCODE_SIZE] = {};
  char message[GX_DA_ERRMSG_SIZE] = {};
  error->GetErrorCode(code, sizeof code);
  error->GetErrorMessage(code, message, sizeof message);
  code[sizeof code - 1] = message[sizeof message - 1] = '\0';
  if (!target) return;
  target->SetCode(code, sizeof code);
  target->SetMessage(message, sizeof message);
}

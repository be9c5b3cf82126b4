/*
 * Turns a failure into a log record and, when an error object is given, the same line with its
 * code. DSORCLLogError asks the client library for the text; DSORCLLogError2 gets it from the
 * caller.
 */
#include "orcl_error.h"

#include "orcl_module.h"

void DSORCLLogError(GXDSORCLModule* module, lda_def* lda, void* hda, cda_def* cda, const char* context,
                    GXDSORCLError* error) {
  if (!module) return;
  const char* what = context ? context : "";
  // oerhms needs the logon; without both areas the error object stays unchanged.
  if (!lda || !hda) {
    module->LogRecord(GXM_ORCL_RECORD, what);
    return;
  }
  const int16_t code = static_cast<int16_t>(cda ? cda->rc : lda->rc);
  char text[512] = "";
  if (oerhms(lda, code, text, sizeof text) <= 0) {
    module->LogRecord(GXM_ORCL_NOTEXT, nullptr);
    return;
  }
  const std::string line = std::string(what) + ": " + text;
  module->LogRecord(GXM_ORCL_RECORD, line.c_str());
  if (error) error->SetErrorMessage(code, line.c_str(), static_cast<unsigned long>(line.size()));
}

void DSORCLLogError2(GXDSORCLModule* module, int code, const std::string& message, const char* context,
                     GXDSORCLError* error) {
  if (!module) return;
  const std::string line = std::string(context ? context : "") + ": " + message;
  module->LogRecord(GXM_ORCL_RECORD, line.c_str());
  if (error) error->SetErrorMessage(code, line.c_str(), static_cast<unsigned long>(line.size()));
}

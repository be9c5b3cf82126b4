// GXEvalFunc: the base of the evaluator's functions ("fmt", "locale"). A
// function is counted (the evaluator's list and each call hold a reference)
// and carries the formatting operations that turn a fetched value into text.
#pragma once

#include <ctime>
#include <string>

#include "gx/basic.h"
#include "gx/eval.h"
#include "gx/module_glue.h"
#include "gx/nls.h"
#include "gx/value.h"

class GXEvalMgr;

class GXEvalFunc {
 public:
  explicit GXEvalFunc(const char* name) : m_name(name ? name : "") {}
  GXEvalFunc(const GXEvalFunc&) = delete;
  GXEvalFunc& operator=(const GXEvalFunc&) = delete;

  // Runs the function over `count` evaluated arguments into *result. The
  // arguments stay the caller's: a function reads them (or copies one into
  // the result) and never clears or takes them. The base clears the result
  // and returns 0 (GXE_POINTER for a null result).
  virtual HRESULT Exec(tagGXVAL* args, unsigned long count, GXEvalMgr* evaluator, IGXObject* data,
                       IGXObject* inputs, tagGXVAL* result, IGXNLSEnvironment* nls);
  virtual unsigned long AddRef() { return m_ref.IncrRefCount(); }
  // Destroys the function when the count reaches 0.
  virtual unsigned long DecRef();

  // Formatters: each writes its zero-terminated text into `out`
  // (Alloc(length + 1)); a null evaluator gives GXE_NOTAVAILABLE, a buffer
  // that cannot hold the text GXE_OUTOFMEMORY.
  virtual HRESULT ResultFmtLong(long value, const char* pattern, IGXBuffer* out, IGXObject* inputs,
                                GXEvalMgr* evaluator, IGXNLSEnvironment* nls);
  virtual HRESULT ResultFmtDbl(double value, unsigned long precision, unsigned long scale,
                               const char* pattern, IGXBuffer* out, IGXObject* inputs,
                               GXEvalMgr* evaluator, IGXNLSEnvironment* nls);
  // English without an environment or for an "en_" locale, else the locale's.
  virtual HRESULT ResultFmtDateTime(const std::tm* time, const char* pattern, IGXBuffer* out,
                                    IGXObject* inputs, GXEvalMgr* evaluator, IGXNLSEnvironment* nls);
  virtual HRESULT ResultFmtDateTimeEnglish(const std::tm* time, const char* pattern, IGXBuffer* out,
                                           IGXObject* inputs, GXEvalMgr* evaluator,
                                           IGXNLSEnvironment* nls);
  virtual HRESULT ResultFmtDateTimeNonEnglish(const std::tm* time, const char* pattern,
                                              IGXBuffer* out, IGXObject* inputs,
                                              GXEvalMgr* evaluator, IGXNLSEnvironment* nls);
  // A value of a result-set data type (2 date and time, 3 date, 4 time,
  // 5 double, 6 integer, 7 text) as a new text buffer in *out. Codes:
  // GXE_CF_POINTER for a null out, GXE_CF_FAIL for a null value, type 0, an
  // unknown type, a date shorter than 16 bytes or no buffer.
  virtual HRESULT ResultConvertToString(tagGXDBTYPE type, unsigned long precision, unsigned long scale,
                                        const unsigned char* value, unsigned int size,
                                        const char* pattern, IGXBuffer** out, IGXObject* inputs,
                                        GXEvalMgr* evaluator, IGXNLSEnvironment* nls);
  // Double truncated toward zero, integer unchanged; else GXE_CF_FAIL.
  virtual HRESULT ResultConvertToInt(tagGXDBTYPE type, const unsigned char* value, unsigned int size,
                                     long* out, IGXNLSEnvironment* nls);
  virtual HRESULT ResultConvertToDouble(tagGXDBTYPE type, const unsigned char* value,
                                        unsigned int size, double* out, IGXNLSEnvironment* nls);
  // Types 2, 3 and 4 of at least 16 bytes; else GXE_CF_FAIL.
  virtual HRESULT ResultConvertToDateTime(tagGXDBTYPE type, const unsigned char* value,
                                          unsigned int size, tagGXDATETIME* out,
                                          IGXNLSEnvironment* nls);

  const std::string& Name() const { return m_name; }

 protected:
  virtual ~GXEvalFunc() = default;

 private:
  GXBasic m_ref;
  GXDllLock m_lock;
  const std::string m_name;
};

// Writes `text` and its terminator into the buffer.
HRESULT GXEvalWriteText(IGXBuffer* out, std::string_view text);

// The front end's error object and the copy of a driver's error into it.
#include <gtest/gtest.h>

#include <string>

#include "data_error.h"
#include "gx/value.h"

namespace {

// A driver object that reports a fixed error.
class DriverError final : public IGXError {
 public:
  DriverError(std::string code, std::string message) : m_code(std::move(code)), m_message(std::move(message)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXError, this}});
  }
  unsigned long AddRef() override { return 2; }  // lives on the test's stack
  unsigned long Release() override { return 1; }
  HRESULT GetErrorCode(char* b, unsigned long n) override { return Copy(m_code, b, n); }
  // The comma expression stores 0 and then yields GX_OK; the number is 0 even for a code such as
  // "08001".
  HRESULT GetErrorCodeNum(unsigned long* out) override { return *out = 0, GX_OK; }
  HRESULT GetErrorMessage(char*, char* b, unsigned long n) override { return Copy(m_message, b, n); }
  HRESULT GetErrorFacility(char* b, unsigned long n) override { return Copy("ODBC", b, n); }

 private:
  // snprintf cuts the text to n - 1 characters and adds the zero, so a short buffer still gets a
  // complete string.
  static HRESULT Copy(const std::string& t, char* b, unsigned long n) {
    snprintf(b, n, "%s", t.c_str());
    return GX_OK;
  }
  std::string m_code, m_message;
};

// size is what GetErrorCode is told and must stay within the 64 bytes of the buffer; a small one
// shows how the text is cut.
std::string CodeOf(GXDataError* e, unsigned long size = 32) {
  char buffer[64] = {};
  EXPECT_EQ(e->GetErrorCode(buffer, size), GX_OK);
  return buffer;
}

TEST(DataError, CodeNumberIsTheLeadingDecimalNumber) {
  struct Case {
    const char* code;
    // "08001" is read as decimal 8001 in spite of its leading zero, blanks in front are skipped, a
    // minus sign wraps into the unsigned type, and text without a leading number gives 0.
    unsigned long number;
  } cases[] = {{"08001", 8001}, {"  42", 42}, {"-5", static_cast<unsigned long>(-5L)}, {"S1000", 0}, {"", 0}};
  auto error = GXDataError::Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    error->SetCode(c.code, GX_DA_ERRCODE_SIZE);
    // 99 is in none of the cases, so a call that wrote nothing would be noticed.
    unsigned long n = 99;
    EXPECT_EQ(error->GetErrorCodeNum(&n), GX_OK);
    EXPECT_EQ(n, c.number);
  }
}

TEST(DataError, TextsAreCutToTheFieldsAndToTheCallersBuffer) {
  auto error = GXDataError::Make();
  error->SetCode("0123456789ABC", 100);
  EXPECT_EQ(CodeOf(error.get()), "012345678");  // 9 characters and the zero
  EXPECT_EQ(CodeOf(error.get(), 3), "01");       // a 3-byte buffer
  // The size given to SetCode counts characters without a zero, so 4 keeps "0123"; the size given
  // to GetErrorCode includes the zero, so 3 gave "01".
  error->SetCode("0123456789", 4);
  EXPECT_EQ(CodeOf(error.get()), "0123");
  error->SetMessage(std::string(400, 'm').c_str(), 400);
  // Larger than the message field, so the 255 characters below are the limit of the field and not
  // of this buffer.
  char message[512] = {};
  error->GetErrorMessage(nullptr, message, sizeof message);
  EXPECT_EQ(std::string(message).size(), 255u);
  char facility[2] = {};
  error->GetErrorFacility(facility, sizeof facility);
  EXPECT_STREQ(facility, "D");

  EXPECT_EQ(error->GetErrorCode(nullptr, 10), GXE_POINTER);
  EXPECT_EQ(error->GetErrorCodeNum(nullptr), GXE_POINTER);
  EXPECT_EQ(error->GetErrorMessage(nullptr, nullptr, 10), GXE_POINTER);
  void* other = nullptr;
  EXPECT_EQ(error->QueryInterface(IID_IGXValList, &other), GXE_NOINTERFACE);
}

TEST(DataError, SaveErrorCopiesADriversErrorAndLeavesTheTargetWithoutOne) {
  auto target = GXDataError::Make();
  DriverError driver("08001", "connection refused by the server");
  GXSaveError(&driver, target.get());
  EXPECT_EQ(CodeOf(target.get()), "08001");
  char message[64] = {};
  target->GetErrorMessage(nullptr, message, sizeof message);
  EXPECT_STREQ(message, "connection refused by the server");

  // An object without IGXError leaves the target as it was.
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // A value list has no error to offer, so the code saved before must survive.
  GXSaveError(list.get(), target.get());
  EXPECT_EQ(CodeOf(target.get()), "08001");

  // A new, empty error object copied in clears the target.
  GXSaveError(GXDataError::Make().get(), target.get());
  EXPECT_EQ(CodeOf(target.get()), "");
  GXSaveError(&driver, nullptr);  // no target: nothing happens
}

}  // namespace

// The AppLogics of the HTTP front door's process tests, shared by the test
// step module (which runs them) and the tests (which name them in the class
// table). What each writes to the reply:
//
//   Echo     one line per input value, in input order: "name=text",
//            "name#number", "name%<length>:<bytes>" for a byte block,
//            "name@" for an object; then "request=<low>.<high>"; the
//            field "type" becomes its page's content type (GX_content_type)
//   Hold     waits until a Release request comes (or a minute passes), then
//            writes "held"; its request id is kept for Gone
//   Release  lets every Hold go on; writes "released"
//   Fail     records the error text of the form field "text" (or a default
//            holding markup) with GXReqError and fails with the code of the
//            field "code" (hexadecimal digits), else GXE_NOTAVAILABLE
//   Gone     "gone" when no request of the form field "ids" ("low.high"
//            separated by commas) nor any Hold request is left in the
//            manager's table, else "live <how many are>"
//   Big      the form field "size" bytes of 'x'; with the field "keep" (ms)
//            it holds the request's input that long after it returns, as a
//            handler thread kept off the processor lets its copies go late
#pragma once

inline constexpr char kHttpStepsModuleId[] = "{5A3E0040-1111-2222-3344-556677889940}";

struct TestAppLogic {
  const char* name;
  const char* classId;
};

inline constexpr TestAppLogic kEchoAppLogic{"Echo", "{5A3E0030-1111-2222-3344-556677889930}"};
inline constexpr TestAppLogic kHoldAppLogic{"Hold", "{5A3E0031-1111-2222-3344-556677889931}"};
inline constexpr TestAppLogic kReleaseAppLogic{"Release", "{5A3E0032-1111-2222-3344-556677889932}"};
inline constexpr TestAppLogic kFailAppLogic{"Fail", "{5A3E0033-1111-2222-3344-556677889933}"};
inline constexpr TestAppLogic kGoneAppLogic{"Gone", "{5A3E0034-1111-2222-3344-556677889934}"};
inline constexpr TestAppLogic kBigAppLogic{"Big", "{5A3E0035-1111-2222-3344-556677889935}"};

inline constexpr TestAppLogic kTestAppLogics[] = {kEchoAppLogic, kHoldAppLogic, kReleaseAppLogic,
                                                  kFailAppLogic, kGoneAppLogic, kBigAppLogic};

inline constexpr char kDefaultFailText[] = "<b>bad & \"worse\"</b>";

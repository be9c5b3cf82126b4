// The argument forms of the event, mailbox, load balancer and group natives,
// one table on recording fakes: a byte as the int's low 8 bits sign-extended,
// a port as its low 16 bits (and the balancer's 16-bit in/out value
// sign-extended in its holder), a class id that must be there, recipient
// lists always ended by a null entry, a password passed as given, a send's
// length and host count kept within what Java gave, and holders of outs a
// service left unwritten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows_table.h"
#include "service_fakes.h"

namespace {

using namespace gxjbrows;
using namespace jbservicetest;

// The fakes write a class id as its first 32 bits in hex, so this one appears as "1234abcd" in the
// expected arguments; its other bytes take no part in a comparison.
constexpr GUID kClassId = GX_GUID(0x1234ABCD, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x00);

// The int fields of the holders, in order.
struct HolderFields {
  const char* cls;
  // Each is read as an int field, and their order here is the order of the numbers in an expected
  // answer.
  std::vector<const char*> fields;
};
// By the first entry, "5,-1,0,0,0" reads as host 5, port -1, chosen 0 and both times 0. A holder
// class without an entry is left to the base class's ObjectAnswer.
const HolderFields kHolders[] = {
    {"com/tavoware/types/getServerToExecOnILoadB", {"host", "port", "chosen", "avgExecTime", "maxExecTime"}},
    {"com/tavoware/types/enumServersIGMSGroup", {"cursor", "host", "port"}},
};

// Ties each class named in a case to one fake. ObjectFor gives the interface pointer a native
// calls through and FakeFor the recorder of the same fake, so the two must agree on every class
// name: if they differed, a case would look for its call on a fake that did not get it.
class RowsOnFakes : public RowsTableTest {
 protected:
  void TearDown() override {
    // A count of 1 means that each reference taken during the calls was given back. A native that
    // forgets a Release leaves more, one that releases twice leaves less. The counts are read
    // before the base class's TearDown, so nothing may still hold a fake at this point.
    for (long refs : {events.refs.load(), mailboxModule.refs.load(), mailbox.refs.load(), balancer.refs.load(),
                      prot.refs.load(), group.refs.load()})
      EXPECT_EQ(refs, 1);
    RowsTableTest::TearDown();
  }
  // The pointer is to a member of this fixture and no reference is added for it here. Each fake is
  // cast to its service interface first, because it is a recorder as well as an interface and the
  // IUnknown handed out has to be the one of the interface.
  IUnknown* ObjectFor(const std::string& cls) override {
    if (cls == "appevent2/AppEventMgr") return static_cast<IGXAppEventMgr*>(&events);
    if (cls == "mailbox/MailboxModule") return static_cast<IGXModuleMailbox*>(&mailboxModule);
    if (cls == "mailbox/Mailbox") return static_cast<IGXMailbox*>(&mailbox);
    if (cls == "loadb/LoadB") return static_cast<IGXLoadB*>(&balancer);
    if (cls == "loadb/LoadBP") return static_cast<IGXProt*>(&prot);
    // Any name not matched above ends here, "gms/GMSGroup" among them. A further service needs its
    // own line before this one, and one in FakeFor.
    return static_cast<IGXGMSGroup*>(&group);
  }
  RecordingFake& FakeFor(const std::string& cls) override {
    if (cls == "appevent2/AppEventMgr") return events;
    if (cls == "mailbox/MailboxModule") return mailboxModule;
    if (cls == "mailbox/Mailbox") return mailbox;
    if (cls == "loadb/LoadB") return balancer;
    if (cls == "loadb/LoadBP") return prot;
    return group;
  }
  // A holder as its fields.
  std::string ObjectAnswer(jobject o) override {
    JNIEnv* env = Env();
    // The object must not be null: JNI counts a null reference as an instance of every class, so
    // it would match the first holder.
    for (const HolderFields& h : kHolders) {
      if (!env->IsInstanceOf(o, env->FindClass(h.cls))) continue;
      std::string out;
      // The comma depends on out being non-empty, which holds after the first field since a number
      // never gives an empty text. A holder with cursor 3 and nothing else set gives "3,0,0".
      for (const char* f : h.fields) out += (out.empty() ? "" : ",") + std::to_string(IntField(o, f));
      return out;
    }
    return RowsTableTest::ObjectAnswer(o);
  }

  FakeEventMgr events;
  FakeMailboxModule mailboxModule;
  FakeMailbox mailbox;
  FakeLoadB balancer;
  FakeProt prot;
  FakeGroup group;
};

// The fakes leave number outs alone, so a number in a holder is what the bridge itself put there:
// the caller's value for an in/out argument, 0 for a plain out.
TEST_F(RowsOnFakes, ArgumentsReachTheOperationInTheirForms) {
  // The last two ints are the host and the port, which come back in the holder. A port of 0x7FFFF
  // is cut to 0xFFFF: the balancer sees 65535, and the holder's int shows the same 16 bits as -1.
  const char* kChoose = "(Lcom/tavoware/types/GUID;Lcom/tavoware/types/COM;II)Lcom/tavoware/types/getServerToExecOnILoadB;";
  // Class mask, type, bytes, length, host, host count. Java hands over one host by value, so a
  // count of 2 would make the group read past it; the table expects such a call to be refused.
  const char* kSend = "(II[BIII)I";
  // As kSend with the bytes and their length replaced by a buffer object, which leaves the host
  // count as the one number to check.
  const char* kSendBuffer = "(IILcom/tavoware/types/COM;II)I";
  // Recipients, then the text. Java arrays carry a length while the operation reads up to a null
  // entry, so the cases cover a null array, an empty one, one without a null and one with a null
  // in the middle.
  const char* kMail = "([Ljava/lang/String;Ljava/lang/String;)I";
  // Java passes no cursor in this form, yet the operation is expected to see one that holds 0.
  const char* kEnum = "()Lcom/tavoware/types/enumServersIGMSGroup;";
  // The fake writes hosts in decimal, so the expected argument is built the same way: 0x0A000001
  // gives "167772161", which is also the answer of a successful send to that host.
  const std::string host = std::to_string(0x0A000001);
  // A row holds its title, class, native, JNI signature, Java arguments, the code the fake
  // answers, the expected operation with its recorded arguments, and the expected answer as text.
  // A null operation means that no call may reach the fake. Result codes appear as signed ints:
  // 0x80240002 is 2149842946 unsigned, less 2^32 gives -2145124350.
  const std::vector<Case> cases = {
      // The balancer's choice: its own form.
      {"a port whose low 16 bits are all ones, unchanged, is -1", "loadb/LoadB", "getServerToExecOnnative", kChoose,
       {G(kClassId), Null(), I(5), I(0x7FFFF)}, GX_OK, "GetServerToExecOn", {"1234abcd", "null", "5", "65535", "0", "0", "0"},
       "5,-1,0,0,0"},
      {"a failing balancer gives no holder", "loadb/LoadB", "getServerToExecOnnative", kChoose, {G(kClassId), Null(), I(5), I(80)},
       0x80240011, "GetServerToExecOn", {"1234abcd", "null", "5", "80", "0", "0", "0"}, "null"},
      {"no class id: no holder and no call", "loadb/LoadB", "getServerToExecOnnative", kChoose,
       {Null(), Null(), I(5), I(80)}, GX_OK, nullptr, {}, "null"},
      {"no class id for a report: 0x80240002", "loadb/LoadB", "addAgentInfonative",
       "(Lcom/tavoware/types/GUID;Lcom/tavoware/types/COM;)I", {Null(), Null()}, GX_OK, nullptr, {}, "-2145124350"},
      {"nor for a queued one", "loadb/LoadB", "enqueAgentInfonative", "(Lcom/tavoware/types/GUID;IIII)I",
       {Null(), I(1), I(7), I(8), I(9)}, GX_OK, nullptr, {}, "-2145124350"},
      {"a cached byte 0x1FF is -1, a port its low 16 bits", "loadb/LoadB", "enqueAgentInfonative",
       "(Lcom/tavoware/types/GUID;IIII)I", {G(kClassId), I(0x1FF), I(7), I(8), I(0x10050)}, GX_OK, "EnqueAgentInfo",
       {"1234abcd", "-1", "7", "8", "80"}, "0"},
      {"a server's port its low 16 bits", "loadb/LoadB", "addServerInfonative", "(IILcom/tavoware/types/COM;)I",
       {I(0x7F000001), I(0x18080), Null()}, GX_OK, "AddServerInfo", {"2130706433", "32896", "null"}, "0"},
      {"a protocol message as it came", "loadb/LoadBP", "onRecvBuffernative",
       "(Lcom/tavoware/types/COM;IIILcom/tavoware/types/COM;I)I", {Null(), I(1), I(0x05010001), I(3), Null(), I(4)},
       0x80240011, "OnRecvBuffer", {"null", "1", "83951617", "3", "null", "4"}, "-2145124335"},
      // Events: the synchronous flag is a byte.
      {"0x180 passes -128", "appevent2/AppEventMgr", "triggerEventnative", "(Ljava/lang/String;Lcom/tavoware/types/COM;I)I",
       {T("tick"), Null(), I(0x180)}, GX_OK, "TriggerEvent", {"tick", "null", "-128"}, "0"},
      {"0x101 passes 1", "appevent2/AppEventMgr", "triggerEventnative", "(Ljava/lang/String;Lcom/tavoware/types/COM;I)I",
       {T("tick"), Null(), I(0x101)}, GX_OK, "TriggerEvent", {"tick", "null", "1"}, "0"},
      // Mail.
      {"a null recipient array is a null list", "mailbox/Mailbox", "sendnative", kMail, {Null(), T("m")}, GX_OK, "Send",
       {"null", "m"}, "0"},
      {"recipients without a null end are ended", "mailbox/Mailbox", "sendnative", kMail, {L({"a@x", "b@y"}), T("m")},
       GX_OK, "Send", {"a@x,b@y", "m"}, "0"},
      {"recipients up to the first null", "mailbox/Mailbox", "sendnative", kMail, {L({"a@x", kNul, "b@y"}), T("m")},
       GX_OK, "Send", {"a@x", "m"}, "0"},
      {"no recipients: an empty list", "mailbox/Mailbox", "sendnative", kMail, {L({}), T("m")}, 0x8033000D, "Send",
       {"", "m"}, "-2144141299"},
      {"retrieve's flags are bytes", "mailbox/Mailbox", "retrievenative", "(II)Lcom/tavoware/util/ValList;",
       {I(0x101), I(0xFF)}, GX_OK, "Retrieve", {"1", "-1"}, "null"},
      {"the count is the operation's own answer", "mailbox/Mailbox", "retrieveCountnative", "()I", {}, 7,
       "RetrieveCount", {}, "7"},
      {"the password passes as given", "mailbox/MailboxModule", "createMailboxnative",
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Lcom/tavoware/types/COM;",
       {T("mail.example"), T("joe"), T("s3cr\xc3\xa9t"), Null()}, GX_OK, "CreateMailbox",
       {"mail.example", "joe", "s3cr\xe9t", "null"}, "null"},
      // Sends: the host Java gave when the group succeeds, 0 when it fails.
      {"a send to one host answers that host", "gms/GMSGroup", "sendnative", kSend,
       {I(4), I(0x05010001), B("abc"), I(3), I(0x0A000001), I(1)}, GX_OK, "Send", {"4", "83951617", "abc", "3", host},
       "167772161"},
      {"a shorter length", "gms/GMSGroup", "sendnative", kSend, {I(4), I(1), B("abc"), I(2), I(0), I(0)}, GX_OK, "Send",
       {"4", "1", "ab", "2", "none"}, "0"},
      {"a failing send is 0", "gms/GMSGroup", "sendnative", kSend, {I(4), I(1), B("abc"), I(3), I(0x0A000001), I(1)},
       GXE_NOTAVAILABLE, "Send", {"4", "1", "abc", "3", host}, "0"},
      {"a length beyond the array: no send", "gms/GMSGroup", "sendnative", kSend,
       {I(4), I(1), B("abc"), I(4), I(0x0A000001), I(1)}, GX_OK, nullptr, {}, "-2145124339"},
      {"a negative length: no send", "gms/GMSGroup", "sendnative", kSend, {I(4), I(1), B("abc"), I(-1), I(0), I(0)},
       GX_OK, nullptr, {}, "-2145124339"},
      {"a null array with a length: no send", "gms/GMSGroup", "sendnative", kSend, {I(4), I(1), Null(), I(1), I(0), I(0)},
       GX_OK, nullptr, {}, "-2145124339"},
      {"more hosts than the one given: no send", "gms/GMSGroup", "sendnative", kSend,
       {I(4), I(1), B("abc"), I(3), I(0x0A000001), I(2)}, GX_OK, nullptr, {}, "-2145124339"},
      {"nor of a buffer", "gms/GMSGroup", "sendBuffernative", kSendBuffer, {I(4), I(1), Null(), I(0x0A000001), I(2)},
       GX_OK, nullptr, {}, "-2145124339"},
      {"a buffer to one host", "gms/GMSGroup", "sendBuffernative", kSendBuffer, {I(4), I(1), Null(), I(0x0A000001), I(1)},
       GX_OK, "SendBuffer", {"4", "1", "null", host}, "167772161"},
      // Holders of outs left unwritten.
      {"servers from the start, none written: three zeros", "gms/GMSGroup", "enumServersnative", kEnum, {}, GX_OK,
       "EnumServers", {"0"}, "0,0,0"},
      {"servers from a cursor", "gms/GMSGroup", "enumServersFromnative", "(I)Lcom/tavoware/types/enumServersIGMSGroup;",
       {I(3)}, GX_OK, "EnumServers", {"3"}, "3,0,0"},
      {"a failing enumeration gives no holder", "gms/GMSGroup", "enumServersnative", kEnum, {}, GXE_NOTAVAILABLE,
       "EnumServers", {"0"}, "null"},
  };
  // The whole table runs within one test, so the reference counts checked in TearDown cover the
  // refused and the failing calls as well.
  RunCases(cases);
}

}  // namespace

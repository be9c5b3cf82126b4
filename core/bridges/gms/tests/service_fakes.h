// Recording fakes of the services behind the event, mailbox, load balancer
// and group natives: each operation records its name and arguments (texts
// as given, lists up to their null entry, numbers in decimal, interfaces as
// "obj" or "null"), writes nothing to its outs, and answers the scripted
// code.
#pragma once

#include <cstdio>
#include <string>

#include "gx/appevents.h"
#include "gx/gms.h"
#include "gx/iids.h"
#include "gx/loadb.h"
#include "gx/mailbox.h"
#include "gx/protmgr.h"
#include "recording_fake_of.h"

namespace jbservicetest {

// Takes a char as a number, not as a character. Callers cast unsigned long explicitly; a 32-bit
// host with its top bit set still comes out positive.
inline std::string N(long long v) { return std::to_string(v); }
// The bytes are copied without conversion, so a record shows the encoding the bridge chose. A null
// pointer and the text "null" look the same.
inline std::string S(const char* s) { return s ? s : "null"; }
// Tells presence, not which object was passed.
inline std::string P(const void* p) { return p ? "obj" : "null"; }
// A null list gives "null" and a list with no entries gives an empty text, so the two stay
// distinct. The loop has no count to go by and depends on the closing null entry.
inline std::string Join(char* const* list) {
  if (!list) return "null";
  std::string out;
  for (; *list; ++list) out += (out.empty() ? "" : ",") + std::string(*list);
  return out;
}
inline std::string Id(const GUID* id) {
  if (!id) return "null";
  char text[16];
  // Eight digits with leading zeros kept, plus the ending zero, fit the 16 bytes.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id->Data1));
  return text;
}

// Main is the interface whose operations a fake overrides. The ids are passed as addresses,
// because a GUID object's address can be a template argument.
template <class Main, const GUID*... ids>
using FakeOf = RecordingFakeOf<Main, ids...>;

// Operations with an interface out set it to null before they record. A native that wraps the out
// then answers null even when the scripted code is GX_OK, and has nothing to release.
class FakeEventMgr final : public FakeOf<IGXAppEventMgr, &IID_IGXAppEventMgr> {
 public:
  HRESULT CreateEvent(const char* name, IGXAppEventObj** out) override {
    *out = nullptr;
    return Record("CreateEvent", {S(name)});
  }
  HRESULT RegisterEvent(IGXAppEventObj* event) override { return Record("RegisterEvent", {P(event)}); }
  HRESULT GetEvent(const char* name, IGXAppEventObj** out) override {
    *out = nullptr;
    return Record("GetEvent", {S(name)});
  }
  // The flag arrives already cut to a byte and is recorded signed: 0x180 keeps 0x80 and reads
  // "-128", 0x101 reads "1".
  HRESULT TriggerEvent(const char* name, IGXValList* values, char synchronous) override {
    return Record("TriggerEvent", {S(name), P(values), N(synchronous)});
  }
  HRESULT EnableEvent(const char* name) override { return Record("EnableEvent", {S(name)}); }
  HRESULT DisableEvent(const char* name) override { return Record("DisableEvent", {S(name)}); }
  HRESULT DeleteEvent(const char* name) override { return Record("DeleteEvent", {S(name)}); }
  HRESULT EnumEvents(IGXEnumObject** out) override {
    *out = nullptr;
    return Record("EnumEvents");
  }
};

class FakeMailboxModule final : public FakeOf<IGXModuleMailbox, &IID_IGXModule, &IID_IGXModuleMailbox> {
 public:
  // Init and Uninit are neither recorded nor scripted, so they cannot be mistaken for the call a
  // case expects.
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT CreateMailbox(const char* server, const char* user, const char* password, const char* sender,
                        IGXObject** out) override {
    *out = nullptr;
    // S copies the texts while the call runs. The bridge wipes its password copy before freeing
    // it, so a stored pointer would be of no use to a later comparison.
    return Record("CreateMailbox", {S(server), S(user), S(password), S(sender)});
  }
};

class FakeMailbox final : public FakeOf<IGXMailbox, &IID_IGXMailbox> {
 public:
  HRESULT Open(unsigned long mode) override { return Record("Open", {N(static_cast<long long>(mode))}); }
  HRESULT Close() override { return Record("Close"); }
  HRESULT Send(char** recipients, const char* text) override { return Record("Send", {Join(recipients), S(text)}); }
  // There is no out here: the count travels as the result code, so a scripted 7 must reach Java as
  // 7.
  HRESULT RetrieveCount() override { return Record("RetrieveCount"); }
  HRESULT RetrieveReset() override { return Record("RetrieveReset"); }
  HRESULT Retrieve(char onlyNew, char remove, IGXValList** out) override {
    *out = nullptr;
    return Record("Retrieve", {N(onlyNew), N(remove)});
  }
};

class FakeLoadB final : public FakeOf<IGXLoadB, &IID_IGXLoadB> {
 public:
  // The five number pointers are read without a test and must not be null. Recording them shows
  // what the bridge passed in, and leaving them unwritten lets a case see the same values come
  // back in the holder.
  HRESULT GetServerToExecOn(GUID* classId, IGXObject* input, unsigned long* host, unsigned short* port, char* chosen,
                            unsigned long* x, unsigned long* y) override {
    return Record("GetServerToExecOn", {Id(classId), P(input), N(static_cast<long long>(*host)), N(*port), N(*chosen),
                                        N(static_cast<long long>(*x)), N(static_cast<long long>(*y))});
  }
  HRESULT AddAgentInfo(GUID* classId, IGXObject* report) override {
    return Record("AddAgentInfo", {Id(classId), P(report)});
  }
  HRESULT AddServerInfo(unsigned long host, unsigned short port, IGXObject* report) override {
    return Record("AddServerInfo", {N(static_cast<long long>(host)), N(port), P(report)});
  }
  // A cached value of 0x1FF arrives as -1 and a port of 0x10050 as 80.
  HRESULT EnqueAgentInfo(GUID* classId, char cached, unsigned long ms, unsigned long host,
                         unsigned short port) override {
    return Record("EnqueAgentInfo", {Id(classId), N(cached), N(static_cast<long long>(ms)),
                                     N(static_cast<long long>(host)), N(port)});
  }
  HRESULT Initialize() override { return Record("Initialize"); }
  HRESULT GetLastUpdateTime(unsigned long* out) override {
    *out = 0;
    return Record("GetLastUpdateTime");
  }
};

class FakeProt final : public FakeOf<IGXProt, &IID_IGXProt> {
 public:
  // The numbers are unsigned and recorded in decimal, so a type of 0x05010001 reads "83951617".
  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type, unsigned long key,
                       IGXBuffer* buffer, unsigned long last) override {
    return Record("OnRecvBuffer", {P(connection), N(static_cast<long long>(first)), N(static_cast<long long>(type)),
                                   N(static_cast<long long>(key)), P(buffer), N(static_cast<long long>(last))});
  }
};

class FakeGroup final : public FakeOf<IGXGMSGroup, &IID_IGXGMSGroup> {
 public:
  HRESULT Send(uint32_t classMask, uint32_t type, const uint8_t* bytes, uint32_t length, const uint32_t* hosts,
               uint32_t count) override {
    // The bytes have no ending zero, so length alone decides how many are read: "abc" with length
    // 2 is recorded as "ab". A length beyond the array would read past it, hence the cases that
    // expect no call.
    return Record("Send", {N(classMask), N(type), bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : "null",
                           N(length), Hosts(hosts, count)});
  }
  HRESULT SendBuffer(uint32_t classMask, uint32_t type, IGXBuffer* buffer, const uint32_t* hosts,
                     uint32_t count) override {
    return Record("SendBuffer", {N(classMask), N(type), P(buffer), Hosts(hosts, count)});
  }
  HRESULT RegisterClient(uint32_t classMask, uint32_t* id) override {
    *id = 0;
    return Record("RegisterClient", {N(classMask)});
  }
  HRESULT RemoveClient(uint32_t classMask, uint32_t id) override { return Record("RemoveClient", {N(classMask), N(id)}); }
  // The unnamed number outs keep whatever the caller stored in them; the buffer pointer alone is
  // cleared.
  HRESULT GetNextBuffer(uint32_t id, uint32_t flags, IGXBuffer** buffer, uint32_t*, uint32_t*, uint32_t*,
                        uint32_t*) override {
    *buffer = nullptr;
    return Record("GetNextBuffer", {N(id), N(flags)});
  }
  HRESULT LookupServer(uint32_t host, uint32_t port, uint32_t*, uint32_t*) override {
    return Record("LookupServer", {N(host), N(port)});
  }
  // The cursor is an in/out value: it is read here and not advanced, so a start at 3 comes back as
  // 3 with host and port still 0.
  HRESULT EnumServers(uint32_t* cursor, uint32_t*, uint32_t*) override { return Record("EnumServers", {N(*cursor)}); }

 private:
  // The hosts the group would read: as many as the count says.
  static std::string Hosts(const uint32_t* hosts, uint32_t count) {
    // A null list gives "null" while a count of 0 with a list gives "none", so a send to no host
    // in particular can be told from one without a list.
    if (!hosts) return "null";
    std::string out;
    for (uint32_t i = 0; i < count; ++i) out += (out.empty() ? "" : ",") + N(hosts[i]);
    return out.empty() ? "none" : out;
  }
};

}  // namespace jbservicetest

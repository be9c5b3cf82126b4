// The cluster description through the administration commands 100 and 110,
// the table of broken peers and the receive-queue monitor.
#include "dsync_admin.h"
#include "dsync_broken.h"
#include "dsync_monitor.h"
#include "dsync_test_support.h"
#include "gx/admin_codec.h"

using namespace dsynctest;

namespace {

// Drives the module's administration commands with hand-packed requests, and exercises the table
// of broken peers and the receive-queue monitor as separate objects. In the fixture, Query and
// Change pack big-endian arguments into an inbuf and run ExecuteCmd; Query also unpacks the reply
// from an outbuf. The configuration text must be written before a query, since the answers come
// from it. A change is then checked by a later query or by searching that text. The text below
// gives cluster C1 two servers with the numbers 2 and 1.
constexpr char kCluster[] = "[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1\\SyncServers]\n"
                            "10.0.0.1:9000 = 2\n10.0.0.2:9000 = 1\n";

// The buffer gets the larger of the two sizes: Bytes({}, 512) is an empty reply area of 512 bytes,
// Bytes(in) is exactly as long as its request. Only the content is copied, so Query fills the
// spare room itself.
GXPtr<IGXBuffer> Bytes(const std::vector<uint8_t>& bytes, size_t room = 0) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(std::max(bytes.size(), room));
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

// High byte first: 258 is appended as 1, 2.
void U16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}
// The NUL is part of the argument, so an empty text still adds one byte.
void Text(std::vector<uint8_t>* out, const std::string& text) {
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
}

struct AdminFixture : DSyncFixture {
  // The reference QueryInterface gives is released at once, so the returned pointer is borrowed
  // and lasts only as long as the fixture's module. The void pointer holds the address of the
  // IGXAdmin base, hence the cast through that type before the one to GXAdmin.
  GXAdmin* Admin() {
    void* face = nullptr;
    EXPECT_EQ(module->QueryInterface(IID_IGXAdmin, &face), GX_OK);
    static_cast<IUnknown*>(face)->Release();
    return static_cast<GXAdmin*>(static_cast<IGXAdmin*>(face));
  }
  // 110 with the sub-operation; the reply after the length word, and L.
  HRESULT Query(uint16_t operation, std::vector<uint8_t>* reply, size_t room = 512, uint8_t* fill = nullptr) {
    std::vector<uint8_t> in{0};
    U16(&in, operation);
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto out = Bytes({}, room);
    // A nonzero pattern tells bytes the command set to zero from bytes it never touched.
    std::memset(out->GetAddress(), 0xEE, room);
    GXAdminSetBuffer(list.get(), "inbuf", Bytes(in).get());
    GXAdminSetBuffer(list.get(), "outbuf", out.get());
    auto result = GXPtr<IGXValList>::Adopt(GXCreateValList());
    HRESULT hr = Admin()->ExecuteCmd(GXADMIN_CMD_GET, 0, list.get(), result.get(), context.get());
    const uint8_t* bytes = out->GetAddress();
    // `fill` receives the raw reply area with its length word, so it must have space for `room`
    // bytes.
    if (fill) std::memcpy(fill, bytes, room);
    // The length word is big-endian: 1, 2 means 258 bytes. It is capped at room - 2 so that a
    // length larger than the buffer cannot make the copy run past its end; `room` must therefore
    // be at least 2.
    const size_t length = static_cast<size_t>(bytes[0] << 8 | bytes[1]);
    reply->assign(bytes + 2, bytes + 2 + std::min(length, room - 2));
    return hr;
  }
  // The request is a u16 count, a zero byte, the u16 operation, another zero byte, then the
  // arguments. No outbuf is passed, so the HRESULT is all a caller learns from the call itself.
  HRESULT Change(uint16_t count, uint16_t operation, const std::vector<uint8_t>& args) {
    std::vector<uint8_t> in;
    U16(&in, count);
    in.push_back(0);
    U16(&in, operation);
    in.push_back(0);
    in.insert(in.end(), args.begin(), args.end());
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXAdminSetBuffer(list.get(), "inbuf", Bytes(in).get());
    auto result = GXPtr<IGXValList>::Adopt(GXCreateValList());
    return Admin()->ExecuteCmd(GXADMIN_CMD_SET, 0, list.get(), result.get(), context.get());
  }
};

}  // namespace

using Administration = AdminFixture;

TEST_F(Administration, QueriesAnswerWhatTheConfigurationHolds) {
  std::vector<uint8_t> reply;
  // No ClusterName key at all: the name cannot be read.
  EXPECT_EQ(Query(GXADMIN_DSYNC_CLUSTER_NAME, &reply), GXE_NOTAVAILABLE);
  // A ClusterName key that exists but names no cluster is not a failure: the query succeeds and
  // answers with a fixed text.
  config.Write(std::string("[" GX_GDS_SERVER_ROOT "\\CCS0\\ClusterName]\n") + kCluster);
  ASSERT_EQ(Query(GXADMIN_DSYNC_CLUSTER_NAME, &reply), GX_OK);
  // Ten bytes are nine letters and the literal's own NUL, so the terminator must be counted in the
  // reply's length.
  EXPECT_EQ(std::string(reply.begin(), reply.end()), std::string("UNDEFINED", 10));

  config.Write(std::string("[" GX_GDS_SERVER_ROOT "\\CCS0\\ClusterName]\nC1 = 0\n") + kCluster);
  ASSERT_EQ(Query(GXADMIN_DSYNC_MAX_BACKUPS, &reply), GX_OK);
  EXPECT_EQ(reply, (std::vector<uint8_t>{0, 0}));
  ASSERT_EQ(Query(GXADMIN_DSYNC_SYNC_SERVERS, &reply), GX_OK);
  // The expected layout is a server count, the cluster name, then each server's name and number in
  // the order of the configuration: 2 + 3 + 2 * (14 + 2) = 37 bytes.
  std::vector<uint8_t> expected;
  U16(&expected, 2);
  Text(&expected, "C1");
  Text(&expected, "10.0.0.1:9000");
  U16(&expected, 2);
  Text(&expected, "10.0.0.2:9000");
  U16(&expected, 1);
  EXPECT_EQ(reply, expected);

  // A reply that does not fit: refused, nothing written past the room.
  uint8_t bytes[8];
  // The 37 bytes cannot fit in the 6 that an 8-byte buffer leaves after the length word. The
  // length must come back as zero in place of the 0xEE pattern, so that a reader of it finds no
  // partial reply.
  EXPECT_EQ(Query(GXADMIN_DSYNC_SYNC_SERVERS, &reply, 8, bytes), GXE_NOTAVAILABLE);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  // Command 140 is the base's alone.
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  EXPECT_EQ(Admin()->ExecuteCmd(GXADMIN_CMD_STATS, 0, list.get(), list.get(), context.get()), GX_OK);
}

TEST_F(Administration, ChangesWriteTheDescriptionAndRefuseBadNames) {
  config.Write(std::string("[" GX_GDS_SERVER_ROOT "\\CCS0\\ClusterName]\nC1 = 0\n") + kCluster);
  std::vector<uint8_t> args;
  Text(&args, "C2");
  ASSERT_EQ(Change(0, GXADMIN_DSYNC_CLUSTER_NAME, args), GX_OK);
  std::vector<uint8_t> reply;
  ASSERT_EQ(Query(GXADMIN_DSYNC_CLUSTER_NAME, &reply), GX_OK);
  EXPECT_EQ(std::string(reply.begin(), reply.end()), std::string("C2", 3));

  // The list of C1 replaced: one server, then none.
  args.clear();
  Text(&args, "C1");
  Text(&args, "10.0.0.9:9100");
  U16(&args, 7);
  // The count of 1 says how many name and number pairs follow the cluster name. The list is
  // replaced as a whole, so the old server must be gone as well as the new one present.
  ASSERT_EQ(Change(1, GXADMIN_DSYNC_SYNC_SERVERS, args), GX_OK);
  EXPECT_EQ(config.Text().find("10.0.0.1:9000"), std::string::npos);
  EXPECT_NE(config.Text().find("10.0.0.9:9100"), std::string::npos);
  args.clear();
  Text(&args, "C1");
  Text(&args, "nobody:1");
  EXPECT_EQ(Change(0, GXADMIN_DSYNC_DEL_SYNC_SERVER, args), GX_OK);  // not listed: nothing changes
  args.clear();
  Text(&args, "C1");
  // A count of 0 with the cluster name alone is valid and empties the list.
  ASSERT_EQ(Change(0, GXADMIN_DSYNC_SYNC_SERVERS, args), GX_OK);
  EXPECT_EQ(config.Text().find("10.0.0.9:9100"), std::string::npos);

  // Names that would reach other keys, and arguments that end early.
  for (const std::string& bad : {std::string(""), std::string("a\\b"), std::string("a/b")}) {
    args.clear();
    Text(&args, bad);
    EXPECT_EQ(Change(0, GXADMIN_DSYNC_CLUSTER_NAME, args), GXE_NOTAVAILABLE) << bad;
  }
  args.clear();
  Text(&args, "C1");
  Text(&args, "10.0.0.9:9100");  // its number is missing
  // The count promises a name and a u16, but the arguments stop after the name's NUL.
  EXPECT_EQ(Change(1, GXADMIN_DSYNC_SYNC_SERVERS, args), GXE_NOTAVAILABLE);
  EXPECT_EQ(Change(0, GXADMIN_DSYNC_CLUSTER_NAME, {'C', '3'}), GXE_NOTAVAILABLE);  // no terminator
  // A refused change must leave no trace: the name is still the C2 set at the start.
  ASSERT_EQ(Query(GXADMIN_DSYNC_CLUSTER_NAME, &reply), GX_OK);
  EXPECT_EQ(std::string(reply.begin(), reply.end()), std::string("C2", 3));
}

TEST(BrokenConns, KeysAreHexadecimalAndOnePerPeer) {
  // Host and port are written in lower-case hexadecimal without leading zeros, so 0x0A000001
  // begins with "a" and port 8080 becomes 1f90.
  EXPECT_EQ(GXDSBrokenConnTable::makeIDString(0x0A000001, 0x1F90), "a000001:1f90");
  GXDSBrokenConnTable table;
  table.InsertBrokenConn(0x0A000001, 8080);
  table.InsertBrokenConn(0x0A000001, 8080);
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.IsConnBroken(0x0A000001, 8080), 1);
  EXPECT_EQ(table.IsConnBroken(0x0A000001, 8081), 0);
  table.RemoveBrokenConn(0x0A000001, 8080);
  EXPECT_EQ(table.IsConnBroken(0x0A000001, 8080), 0);
  table.InsertBrokenConn(1, 2);
  table.RemoveAll();
  EXPECT_EQ(table.Count(), 0u);
  // A mark lapses after the retry pause: the peer may be tried again, and a
  // failed try marks it anew.
  table.SetRetryPause(std::chrono::seconds(0));
  // With a pause of zero the mark has lapsed by the next check, so the test needs no sleep.
  table.InsertBrokenConn(1, 2);
  EXPECT_EQ(table.IsConnBroken(1, 2), 0);
  // No insert comes before the next check. The earlier mark must count again under the longer
  // pause, so a check that finds a mark lapsed has to leave it in the table.
  table.SetRetryPause(std::chrono::seconds(300));
  EXPECT_EQ(table.IsConnBroken(1, 2), 1);
  table.InsertBrokenConn(1, 2);
  EXPECT_EQ(table.IsConnBroken(1, 2), 1);
}

TEST(RecvQMonitor, CountsOnlyWhenSetAndOnlyKnownSubtypes) {
  struct Case {
    const char* engine;    // SyncDebug_RecvQ under ENG\0
    const char* instance;  // under the instance's ENG key
    uint32_t interval;
  } cases[] = {{nullptr, nullptr, 0}, {"0", "5", 5}, {"3", "5", 3}};
  // The value under ENG\0 wins when it is not zero: "3" over "5" gives 3, while "0" falls back to
  // the 5 under ENG. With neither value the interval is 0 and nothing is counted.
  for (const Case& c : cases) {
    std::string text = "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG]\n";
    if (c.instance) text += std::string("SyncDebug_RecvQ = ") + c.instance + "\n";
    text += "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\0]\n";
    if (c.engine) text += std::string("SyncDebug_RecvQ = ") + c.engine + "\n";
    ConfigFile config(text);
    // The monitor reads this variable as its clock; it never moves, so no time passes between the
    // calls.
    long now = 100;
    GXDSRecvQmonitor monitor(nullptr, [&] { return now; });
    EXPECT_EQ(monitor.Interval(), c.interval);
    monitor.AddMsg(0x08010004);
    monitor.AddMsg(0x08010028);  // subtype 40
    monitor.AddMsg(0x08010004);
    monitor.RemMsg(0x08010004);
    // Subtype 40 lies above GXDSYNC_MSG_LAST (31) and is ignored. Of three adds two count, and the
    // one removal lowers the unprocessed count to 1 but leaves the received count at 2.
    EXPECT_EQ(monitor.Received(), c.interval ? 2u : 0u);
    EXPECT_EQ(monitor.Unprocessed(), c.interval ? 1u : 0u);
    EXPECT_EQ(monitor.ReceivedOf(4), c.interval ? 2u : 0u);
  }
}

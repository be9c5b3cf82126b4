// The driver object: the driver mask a name gives, the property
// descriptions still missing, and its versions.
#include "data2_test_support.h"
#include "jdbc_driver.h"

namespace data2test {
namespace {

// Records the mask CreateConn is asked with.
class MaskRecorder final : public IGXData2Module {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // The same object answers all three identifiers, so the driver can ask for whichever of these
    // interfaces it needs.
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXData2Module, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT CreateConn(unsigned long flags, unsigned long driver, IGXValList*, IGXDBConnection** out) override {
    // Masks pile up in call order, while `flags` keeps the value of the last call.
    masks.push_back(driver);
    this->flags = flags;
    *out = nullptr;
    // The fixed failure lets the test see that Connect hands the front end's code back unchanged,
    // with no real connection needed.
    return GXE_NOTAVAILABLE;
  }
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT CreateJDBCDriver(IGXContext*, IGXDBDriver**) override { return GXE_NOTAVAILABLE; }
  HRESULT RegisterResource(const char*, const char*, unsigned long, unsigned long*) override { return GX_OK; }
  HRESULT CreateGblConn(unsigned long, unsigned long, IGXValList*, const char*, IGXDBConnection**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetDrivers(IGXValList**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDataSources(unsigned long, unsigned long, IGXValList**) override { return GXE_NOTAVAILABLE; }
  HRESULT TxnCompletion(unsigned long) override { return GX_OK; }
  std::vector<unsigned long> masks;
  // Starts at a value the test does not expect, so reading 0 later proves that CreateConn was
  // reached and wrote it.
  unsigned long flags = 99;

 private:
  GXBasic m_ref;
};

// A copy of one property record that compares by value, so a whole list can be checked at once,
// its order included.
struct Described {
  std::string name, description;
  char required;
  bool operator==(const Described&) const = default;
};

// Walks the list from its start until GetNextKey answers something other than GX_OK, and copies
// out each record. The result follows the list's own order, which the expected vectors therefore
// have to match.
std::vector<Described> Describe(IGXValList* list) {
  std::vector<Described> out;
  char name[64];
  list->ResetPosition();
  while (list->GetNextKey(name, sizeof name) == GX_OK) {
    uint16_t type = 0;
    GXVALUE value{};
    EXPECT_EQ(GXGetValList(list, name, &type, &value), GX_OK);
    // The cast below is right for a pointer value, so the kind is checked first, with the other
    // bits of the type masked off.
    EXPECT_EQ(type & GXVT_TYPEMASK, GXVT_PTR);
    auto* r = static_cast<GXDBPropertyInfo*>(value.pvoidVal);
    out.push_back({r->name, r->description, r->required});
  }
  return out;
}

TEST(JDBCDriver, ConnectAsksTheFrontEndWithTheNamesMask) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<MaskRecorder> front = GXPtr<MaskRecorder>::Adopt(new MaskRecorder);
  // The driver is given the context and not the recorder, so this registration under the module
  // name is how it finds its front end. It has to come before Connect.
  context->SetObject(GX_DATA2_MODULE_NAME, 0, 0, 0, front.get(), 0, 0, 0);
  GXPtr<GXJDBCDriver> driver = GXPtr<GXJDBCDriver>::Adopt(new GXJDBCDriver(context.get()));
  // Names and expected masks pair up by position: "ORACLE_OCI" gives 16 and "DB2_CLI" gives 256.
  // "odbc" gives 0x8001 and not the 1 of "ODBC", so the match is case sensitive, and
  // "MICROSOFT_SQL" gets the same mask as that unmatched spelling.
  for (const char* name : {"ODBC", "ORACLE_OCI", "SYBASE_CTLIB", "INFORMIX_CLI", "DB2_CLI", "odbc", "MICROSOFT_SQL"}) {
    GXPtr<IGXDBConnection> connection;
    EXPECT_EQ(driver->Connect(name, nullptr, connection.put()), GXE_NOTAVAILABLE);
  }
  EXPECT_EQ(front->masks, (std::vector<unsigned long>{1, 16, 32, 128, 256, 0x8001, 0x8001}));
  EXPECT_EQ(front->flags, 0u);
  EXPECT_EQ(driver->Connect("ODBC", nullptr, nullptr), GXE_POINTER);
  // 9 is neither expected version, so both calls must really write their answer.
  unsigned long version = 9;
  EXPECT_EQ(driver->GetMajorVersion(&version), GX_OK);
  EXPECT_EQ(version, 4u);
  EXPECT_EQ(driver->GetMinorVersion(&version), GX_OK);
  EXPECT_EQ(version, 0u);
  EXPECT_EQ(driver->GetMajorVersion(nullptr), GXE_POINTER);
}

TEST_F(Data2Test, PropertyInfoListsWhatTheCallerHasNotGiven) {
  Start(Conf());
  GXPtr<IGXDBDriver> driver;
  ASSERT_EQ(module->CreateJDBCDriver(context.get(), driver.put()), GX_OK);

  GXPtr<IGXValList> info;
  ASSERT_EQ(driver->GetPropertyInfo("SYBASE_CTLIB", nullptr, info.put()), GX_OK);
  EXPECT_EQ(Describe(info.get()), (std::vector<Described>{{"DSN", "Sybase server ID", 1},
                                                          {"DB", "Sybase database instance", 0},
                                                          {"USER", "Sybase user name", 1},
                                                          {"PSWD", "Sybase user password", 1}}));
  // With USER and PSWD given, DSN and DB remain of the four descriptions. The optional DB is
  // listed too, its `required` being 0.
  GXPtr<IGXValList> given = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(given.get(), "USER", "scott");
  GXSetValListString(given.get(), "PSWD", "tiger");
  GXPtr<IGXValList> missing;
  ASSERT_EQ(driver->GetPropertyInfo("DB2_CLI", given.get(), missing.put()), GX_OK);
  EXPECT_EQ(Describe(missing.get()),
            (std::vector<Described>{{"DSN", "DB2 server ID", 1}, {"DB", "DB2 database instance", 0}}));

  // Made once: the same records again.
  GXPtr<IGXValList> again;
  ASSERT_EQ(driver->GetPropertyInfo("SYBASE_CTLIB", nullptr, again.put()), GX_OK);
  uint16_t type = 0;
  GXVALUE first{}, second{};
  GXGetValList(info.get(), "DSN", &type, &first);
  GXGetValList(again.get(), "DSN", &type, &second);
  // The pointers are compared, not the texts: two separate lists lead to one shared record, so a
  // caller must neither change nor free what it finds there.
  EXPECT_EQ(first.pvoidVal, second.pvoidVal);

  // `again` still held the list from the call above, so finding it empty shows that a failed
  // request leaves no stale list behind.
  EXPECT_EQ(driver->GetPropertyInfo("MICROSOFT_SQL", nullptr, again.put()), GXE_POINTER);
  EXPECT_FALSE(again);
  EXPECT_EQ(driver->GetPropertyInfo("ODBC", nullptr, nullptr), GXE_POINTER);

  // The driver shares the front end's error chain.
  GXPtr<IGXDBError> chain = GXPtr<IGXDBDriver>(driver).as<IGXDBError>(IID_IGXDBError);
  // Both sides are brought to IGXDBError first, since one object may have a different address for
  // each of its interfaces.
  EXPECT_EQ(static_cast<IGXDBError*>(module->Error()), chain.get());
}

}  // namespace
}  // namespace data2test

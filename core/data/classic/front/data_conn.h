// GXDataConn: the logical connection that CreateConn hands out. It holds no
// database connection of its own: for each operation it takes a physical
// connection (a driver IGXDataConn) chosen by the operation's transaction and
// flags, and keeps one per transaction, listed, until it is closed:
//
//   - with a transaction: the listed physical connection of that transaction
//     (with flag 4 only one that no one else holds), else a new one, listed
//     while one of the 256 entries is free;
//   - without: the reserved physical connection (ReserveResource), else a
//     new one for this call only.
//
// Tables, result sets and sequences of the driver come back wrapped; a failed
// driver call leaves the driver's error in this connection's error object.
#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "data_error.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

class GXDataModule;
class GXDataSequenceMgr;

class GXDataConn final : public IGXDataConn, public IGXSequenceMgr, public GXDataErrorFace {
 public:
  static constexpr size_t kMaxPhysConns = 256;

  // A new connection with one reference, or null when memory runs out.
  static GXDataConn* Make(GXDataModule* module, IGXModuleData* driver, unsigned long driverId,
                          IGXValList* properties);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT SetConnProps(IGXValList* properties) override;
  HRESULT GetConnProps(IGXValList** out) override;
  HRESULT GetDriver(unsigned long* out) override;
  HRESULT GetConnInfo(IGXValList** out) override;
  HRESULT GetTable(const char* name, IGXTable** out) override;
  HRESULT GetTables(const char* qualifier, const char* owner, const char* pattern, IGXValList** out) override;
  HRESULT ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXResultSet** out) override;
  HRESULT PrepareQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXPreparedQuery** out) override;
  HRESULT CloseConn(unsigned long flags) override;
  HRESULT PrepareCall(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                      IGXCallableStmt** out) override;
  HRESULT CreateTrigger(const char* table, const char* name, const char* rowClause, const char* eventClause,
                        const char* body) override;
  HRESULT EnableTrigger(const char* table, const char* name) override;
  HRESULT DisableTrigger(const char* table, const char* name) override;
  HRESULT DropTrigger(const char* table, const char* name) override;
  HRESULT ReserveResource(unsigned long flags, IGXValList* list) override;
  HRESULT FreeResource(unsigned long flags, IGXValList* list) override;
  HRESULT CreateSequence(const char* name, const char* column, unsigned long start, unsigned long increment,
                         const char* options, IGXSequence** out) override;
  HRESULT GetSequence(const char* name, const char* column, IGXSequence** out) override;

  // A physical connection for the flags and transaction, with one reference
  // in *out; *out null (result 0) when the driver gave none, its error then
  // copied into this connection's error object.
  HRESULT FindPhysConn(unsigned long flags, IGXTrans* trans, IGXDataConn** out);

  bool Closed() const { return m_closed.load(std::memory_order_acquire); }
  IGXModuleData* Driver() const { return m_driver.get(); }
  unsigned long DriverId() const { return m_driverId; }
  IGXValList* Properties() const { return m_properties.get(); }
  // The number of listed physical connections.
  size_t ListedCount();

 private:
  struct PhysConnEl {
    GXPtr<IGXDataConn> conn;
    GXPtr<IGXTrans> trans;  // empty for a reserved connection
  };

  GXDataConn(GXDataModule* module, IGXModuleData* driver, unsigned long driverId, IGXValList* properties);
  ~GXDataConn();
  // Lists the element in the first empty entry; false when all are in use.
  bool List(PhysConnEl el);
  void DropListed();
  // Runs `call` on a physical connection got with the flags and transaction,
  // copying its error on failure.
  template <class Call>
  HRESULT Forward(unsigned long flags, IGXTrans* trans, Call call);
  HRESULT SequenceOp(const char* name, const char* column, bool create, unsigned long start,
                     unsigned long increment, const char* options, IGXSequence** out);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataModule> m_module;
  std::atomic<bool> m_closed{false};
  GXPtr<IGXModuleData> m_driver;
  unsigned long m_driverId;
  GXPtr<IGXValList> m_properties;
  GXPtr<GXDataSequenceMgr> m_sequenceMgr;
  std::mutex m_listMutex;
  std::array<PhysConnEl, kMaxPhysConns> m_list;
  size_t m_listed = 0;
};

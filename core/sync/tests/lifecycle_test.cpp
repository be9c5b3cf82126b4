// The module's life: Init counting, the LOCAL start without a cluster, the
// message handler, and an end that waits for its workers.
#include "dsync_test_support.h"
#include "gx/protmgr.h"

using namespace dsynctest;

using Lifecycle = DSyncFixture;

// The count is traced through 1, 2, 1, 0 and 0 again: the third Uninit has nothing left to undo,
// yet still answers GX_OK and does not go below zero.
TEST_F(Lifecycle, InitCountsAndTheEngineWithoutAClusterIsLocal) {
  EXPECT_EQ(module->InitCount(), 1u);
  EXPECT_EQ(module->Init(context.get()), GX_OK);
  EXPECT_EQ(module->InitCount(), 2u);
  EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->Uninit(nullptr), GX_OK);
  EXPECT_EQ(module->InitCount(), 0u);
  EXPECT_EQ(module->Init(context.get()), GX_OK);  // the fixture's own Uninit

  EXPECT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_LOCAL));
  EXPECT_FALSE(module->OnPrimary());
  // Both start at 1, so the zeros expected below must have been written by GetPrimary.
  uint32_t host = 1, port = 1;
  module->GetPrimary(&host, &port);
  EXPECT_EQ(host, 0u);
  EXPECT_EQ(port, 0u);
  EXPECT_EQ(static_cast<GXDSyncNode*>(root.get())->getPath(), std::string("/"));
  EXPECT_FALSE(log->RecordsOf(GXMSG_DSYNC_NO_PRIMARY).empty());
  // Besides its result, this call with no place for the node leaves the log record that the next
  // line looks for.
  EXPECT_EQ(module->GetRootNode(nullptr, nullptr), GXE_POINTER);
  EXPECT_FALSE(log->RecordsOf(GXMSG_DSYNC_NULL_ARGUMENT).empty());
  // A LOCAL copy is complete: there is nothing to fetch.
  uint16_t status = 0;
  EXPECT_EQ(module->GetData("/", root.get(), &status, nullptr, 0, 0, nullptr, 0, nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(module->GetData(nullptr, root.get(), &status, nullptr, 0, 0, nullptr, 0, nullptr), GXE_POINTER);

  // The module and its faces.
  void* face = nullptr;
  for (const GUID* iid : {&IID_IGXModuleDSync, &IID_IGXEventMgrClient, &IID_IGXModuleThreadClient,
                          &IID_IGXConnMgrClient, &IID_IGXAdmin}) {
    ASSERT_EQ(module->QueryInterface(*iid, &face), GX_OK);
    // A successful query hands out a reference. Unreleased, it would keep the module alive past
    // the fixture's reset.
    static_cast<IUnknown*>(face)->Release();
  }
  EXPECT_EQ(module->QueryInterface(IID_IGXDSyncNode, &face), GXE_CF_NOINTERFACE);
  EXPECT_EQ(module->QueryInterface(IID_IGXModuleDSync, nullptr), GXE_CF_POINTER);
  GXPtr<IGXModuleDSync> registered;
  EXPECT_EQ(GXContextGetObject(context.get(), GX_MODULEDSYNC_NAME, IID_IGXModuleDSync, registered.put_void()), GX_OK);
}

TEST_F(Lifecycle, InitWithoutAContextIsRefused) {
  auto bare = GXPtr<GXDSyncModule>::Adopt(new GXDSyncModule());
  EXPECT_EQ(bare->Init(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(bare->InitCount(), 0u);
  // An Uninit without a successful Init is accepted and leaves the count at 0.
  EXPECT_EQ(bare->Uninit(nullptr), GX_OK);
  EXPECT_EQ(bare->InitCount(), 0u);
}

TEST_F(Lifecycle, TheHandlerQueuesKindEightAndPassesOthersOn) {
  GXPtr<IGXProt> prot;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_DSYNCPROT_NAME, IID_IGXProt, prot.put_void()), GX_OK);
  // The top byte of this message number is 5, not 8, so the handler declines it and leaves it to
  // others.
  EXPECT_EQ(prot->OnRecvBuffer(nullptr, 0, 0x05010001, 0, nullptr, 0), GXE_PROT_NOTMINE);
  EXPECT_EQ(prot->OnRecvBuffer(nullptr, 0, GXPROT_CONN_BROKEN, 0, nullptr, 0), GX_OK);
  // The queue is emptied on another thread, so the depth has to be polled; a single look could
  // come too early.
  EXPECT_TRUE(Eventually([&] { return module->RecvQueue()->Depth() == 0; }));
}

// The last Release closes the queues and waits for both workers; the
// handler the protocol manager keeps then takes nothing.
TEST_F(Lifecycle, TheEndWaitsForTheWorkers) {
  // Taken while the name is still registered. This reference keeps the handler alive after the
  // module is gone, which the last line depends on.
  GXPtr<IGXProt> prot;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_DSYNCPROT_NAME, IID_IGXProt, prot.put_void()), GX_OK);
  // A hundred messages in a row make it likely that some are still queued when the module is
  // ended.
  for (int i = 0; i < 100; ++i) prot->OnRecvBuffer(nullptr, 0, 0x08010005, 0, nullptr, 0);
  auto node = Child(root.get(), "x", nullptr, 1);
  // The node has a time-out of 1, so two seconds later it is overdue and TimerTick has an expiry
  // to deal with just before the end.
  Advance(2);
  module->TimerTick();
  // The test gives up its node references, then the count, then the context's names, so that
  // module.reset() can be the last Release.
  root.reset();
  node.reset();
  module->Uninit(nullptr);
  context->RemoveObject(GX_MODULEDSYNC_NAME);
  context->RemoveObject(GX_DSYNCPROT_NAME);
  module.reset();
  // With the module gone the handler still answers GX_OK and must not reach into it.
  EXPECT_EQ(prot->OnRecvBuffer(nullptr, 0, 0x08010005, 0, nullptr, 0), GX_OK);
}

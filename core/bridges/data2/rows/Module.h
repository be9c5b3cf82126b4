// The natives of the operations of IGXData2Module, over the Java class C.
#pragma once

// Expands to the rows for opening connections, making the driver object, listing drivers and data
// sources, registering resources and ending transactions. Both connection rows are checked:
// PresentAt<2> counts from zero, so in (Int, Int, Com, Out) it names the Com. Adding an argument
// before it means changing that index.
#define GX_JBDATA2_ROWS_Module(C) \
  GX_NATIVE_CHECKED(C, createConnnative, &IGXData2Module::CreateConn, (Int, Int, Com, Out), (PresentAt<2>), Wrap<"com/tavoware/data2/JDBCConnection">) \
  GX_NATIVE(C, createJDBCDrivernative, &IGXData2Module::CreateJDBCDriver, (Com, Out), Wrap<"com/tavoware/data2/JDBCDriver">) \
  GX_NATIVE(C, registerResourcenative, &IGXData2Module::RegisterResource, (Str, Str, Int, Out), Value) \
  GX_NATIVE_CHECKED(C, createGblConnnative, &IGXData2Module::CreateGblConn, (Int, Int, Com, Str, Out), (PresentAt<2>), Wrap<"com/tavoware/data2/JDBCConnection">) \
  GX_NATIVE(C, getDriversnative, &IGXData2Module::GetDrivers, (Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, getDataSourcesnative, &IGXData2Module::GetDataSources, (Int, Int, Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, txnCompletionnative, &IGXData2Module::TxnCompletion, (Int), Code)

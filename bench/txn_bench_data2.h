// The data-access module of the transaction benchmarks: the manager tells
// it of each completion (an engine has the JDBC-style front end there); it
// does nothing else.
#pragma once

#include "gx/data2.h"
#include "gx/module_base.h"

class TxnBenchData2 final : public GXObjectBase<IGXData2Module, IID_IGXData2Module> {
 public:
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT CreateConn(unsigned long, unsigned long, IGXValList*, IGXDBConnection**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateJDBCDriver(IGXContext*, IGXDBDriver**) override { return GXE_NOTAVAILABLE; }
  HRESULT RegisterResource(const char*, const char*, unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateGblConn(unsigned long, unsigned long, IGXValList*, const char*, IGXDBConnection**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetDrivers(IGXValList**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDataSources(unsigned long, unsigned long, IGXValList**) override { return GXE_NOTAVAILABLE; }
  HRESULT TxnCompletion(unsigned long) override { return GX_OK; }
};


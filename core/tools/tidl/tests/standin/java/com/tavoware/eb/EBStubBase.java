package com.tavoware.eb;

public class EBStubBase {
  public void setTransportStub(IEBTransportStub stub) {}
  public java.lang.String[] getTransportStubNames() { return null; }
}

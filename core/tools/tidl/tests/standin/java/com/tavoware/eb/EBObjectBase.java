package com.tavoware.eb;

public class EBObjectBase {
  public java.lang.Object getDelegateForUpCall() { return null; }
  public void beforeUpcall(String method, java.lang.Object delegate) {}
  public void afterUpcall(String method, java.lang.Object delegate, java.lang.Throwable failure) {}
  public void releaseDelegateForUpCall(java.lang.Object delegate) {}
  public java.rmi.RemoteException invalidateDelegate(java.lang.Object delegate, java.lang.Throwable failure) { return null; }
  public java.lang.Object getStatefulImpl() { return null; }
  public java.lang.Object getStub() { return null; }
  public void releaseEntityImpl(java.lang.Object impl) {}
  public int remove() throws java.rmi.RemoteException { return 0; }
  public void finalize() {}
}

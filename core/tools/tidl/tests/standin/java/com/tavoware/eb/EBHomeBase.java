package com.tavoware.eb;

public class EBHomeBase {
  public EBHomeBase(String skeletonClassName, String stubClassName, boolean stateless) {}
  public java.lang.Object getEBObjectSkel() { return null; }
  public void associateTxaction(int flags) {}
  public void disassociateTxaction() {}
  public java.lang.Object getImpl(java.lang.Object primaryKey) { return null; }
  public java.lang.Object activateEntityBean(java.lang.Object primaryKey) { return null; }
  public void setImpl(EBObjectBase object, java.lang.Object impl) {}
  public java.lang.Object getEntityBeanStub(java.lang.Object primaryKey) { return null; }
  public void releaseImpl(java.lang.Object impl) {}
  public void invalidateImpl(java.lang.Object impl) {}
  public int remove(int handle) throws java.rmi.RemoteException { return 0; }
  public void finalize() {}
}

package com.brevanta.ejb;

// The bridge base of a home interface: its target and the methods of
// javax.ejb.EJBHome the bridge leaves out.
public class EJBRmiCorbaHomeBase {
  protected java.lang.Object target;
  public EJBRmiCorbaHomeBase() {}
  public int remove(int handle) throws java.rmi.RemoteException { return 0; }
}

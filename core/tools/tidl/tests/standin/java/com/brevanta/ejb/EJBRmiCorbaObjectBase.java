package com.brevanta.ejb;

// The bridge base of a remote interface: the target the bridge hands its
// calls to, and the methods of javax.ejb.EJBObject the bridge leaves out.
public class EJBRmiCorbaObjectBase {
  protected java.lang.Object target;
  public EJBRmiCorbaObjectBase(javax.ejb.EJBHome home) throws java.rmi.RemoteException {}
  public int remove() throws java.rmi.RemoteException { return 0; }
}

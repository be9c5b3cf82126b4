package shop;

// The bean class, by hand: the methods the skeleton calls.
public class CartEJB {
  public void ejbCreate() {}
  public int add(int item) throws java.rmi.RemoteException { return item; }
  public void clear() throws java.rmi.RemoteException {}
  public int both(int a) throws java.rmi.RemoteException, javax.ejb.CreateException { return a; }
}

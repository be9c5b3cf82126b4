package shop;

public interface Cart extends javax.ejb.EJBObject {
  int add(int item) throws java.rmi.RemoteException;
  void clear() throws java.rmi.RemoteException;
  int both(int a) throws java.rmi.RemoteException, javax.ejb.CreateException;
}

package shop;

public interface Cart extends javax.ejb.EJBObject {
  int add(int item) throws java.rmi.RemoteException;
  void clear() throws java.rmi.RemoteException;
  int both(int a) throws shop.StockException, java.rmi.RemoteException;
}

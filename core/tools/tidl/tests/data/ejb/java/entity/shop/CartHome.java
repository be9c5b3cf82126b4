package shop;

public interface CartHome extends javax.ejb.EJBHome {
  Cart create(int n) throws javax.ejb.CreateException, java.rmi.RemoteException;
  Cart findByPrimaryKey(shop.Key k) throws javax.ejb.FinderException, java.rmi.RemoteException;
  java.util.Enumeration findAll() throws javax.ejb.FinderException, java.rmi.RemoteException;
  Cart createWith(int n) throws javax.ejb.CreateException, java.rmi.RemoteException;
  void touch() throws java.rmi.RemoteException;
  int count() throws java.rmi.RemoteException;
}

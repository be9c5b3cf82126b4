package shop;

public interface CartHome extends javax.ejb.EJBHome {
  Cart create() throws javax.ejb.CreateException, java.rmi.RemoteException;
}

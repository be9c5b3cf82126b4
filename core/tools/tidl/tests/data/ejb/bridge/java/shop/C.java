package shop;

public interface C extends javax.ejb.EJBObject {
  int c1() throws java.rmi.RemoteException;
}

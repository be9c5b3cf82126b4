package javax.ejb;

public interface EJBObject extends java.rmi.Remote {
  int remove() throws java.rmi.RemoteException;
}

package javax.ejb;

public interface EJBHome extends java.rmi.Remote {
  int remove(int handle) throws java.rmi.RemoteException;
}

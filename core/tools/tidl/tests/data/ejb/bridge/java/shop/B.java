package shop;

public interface B extends C {
  void b1(int x) throws java.rmi.RemoteException;
}

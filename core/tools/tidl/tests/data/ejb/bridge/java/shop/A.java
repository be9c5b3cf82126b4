package shop;

public interface A extends C {
  int a1(int x) throws java.rmi.RemoteException;
}

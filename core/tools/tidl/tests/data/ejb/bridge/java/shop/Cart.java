package shop;

public interface Cart extends A, B {
  int add(int item) throws java.rmi.RemoteException;
}

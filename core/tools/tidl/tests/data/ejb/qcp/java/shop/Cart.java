package shop;

public interface Cart extends javax.ejb.EJBObject {
  void ping() throws java.rmi.RemoteException;
  int count() throws java.rmi.RemoteException;
  int onlyHidden() throws java.rmi.RemoteException;
  char getChar(char c) throws java.rmi.RemoteException;
  short getShort(short s) throws java.rmi.RemoteException;
  boolean getBool(boolean b) throws java.rmi.RemoteException;
  byte getByte(byte b) throws java.rmi.RemoteException;
  float getFloat(float f) throws java.rmi.RemoteException;
  double getDouble(double d) throws java.rmi.RemoteException;
  java.lang.String echo(java.lang.String text) throws java.rmi.RemoteException;
  java.lang.Object hold(java.lang.Object any) throws java.rmi.RemoteException;
  int sum(int[] values) throws java.rmi.RemoteException;
  byte[] bytes() throws java.rmi.RemoteException;
  shop.Key keyOf(shop.Point at) throws java.rmi.RemoteException;
  int fill(int count, shop.Key key) throws shop.StockException, java.rmi.RemoteException, shop.CartFull;
}

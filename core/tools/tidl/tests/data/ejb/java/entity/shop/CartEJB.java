package shop;

// The bean class, by hand: the methods the skeleton and the home call.
public class CartEJB {
  public shop.Key ejbCreate(int n) throws javax.ejb.CreateException { return null; }
  public void ejbPostCreate(int n) throws javax.ejb.CreateException {}
  public shop.Key ejbFindByPrimaryKey(shop.Key k) throws javax.ejb.FinderException, java.rmi.RemoteException { return k; }
  public java.util.Enumeration ejbFindAll() { return null; }
  public int add(int item) { return item; }
  public void clear() {}
  public int both(int a) throws shop.StockException { return a; }
}

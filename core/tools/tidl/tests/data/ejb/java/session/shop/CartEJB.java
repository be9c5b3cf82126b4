package shop;

// The bean class, by hand: the methods the skeleton and the home call.
public class CartEJB {
  public void ejbCreate() {}
  public int add(int item) { return item; }
  public void clear() {}
  public int both(int a) throws shop.StockException { return a; }
}

package shop;

public class Key implements java.io.Serializable {
  public int x;
  public int y;
}

package shop;

public class Point implements java.io.Serializable {
  public int x;
  public int y;
}

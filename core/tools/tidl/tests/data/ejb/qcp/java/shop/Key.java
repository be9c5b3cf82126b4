package shop;

public class Key implements java.io.Serializable {
}

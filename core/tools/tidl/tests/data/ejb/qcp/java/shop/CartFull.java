package shop;

public class CartFull extends javax.ejb.CreateException {
}

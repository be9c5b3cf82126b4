package shop;

public class StockException extends java.rmi.RemoteException {
}

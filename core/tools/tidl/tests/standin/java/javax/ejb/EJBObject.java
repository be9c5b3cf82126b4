package javax.ejb;

public interface EJBObject extends java.rmi.Remote {
}

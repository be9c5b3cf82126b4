package javax.ejb;

public interface EJBHome extends java.rmi.Remote {
}

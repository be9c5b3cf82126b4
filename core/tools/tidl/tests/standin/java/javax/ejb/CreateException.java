package javax.ejb;

public class CreateException extends Exception {
}

package javax.ejb;

public class FinderException extends Exception {
}

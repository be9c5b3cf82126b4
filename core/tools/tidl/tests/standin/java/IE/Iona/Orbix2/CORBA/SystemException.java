package IE.Iona.Orbix2.CORBA;

// An ORB failure of a call.
public class SystemException extends RuntimeException {}

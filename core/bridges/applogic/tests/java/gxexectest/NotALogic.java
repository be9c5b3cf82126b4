package gxexectest;

/** A class that is no AppLogic. */
public class NotALogic {
  public NotALogic() {}
}

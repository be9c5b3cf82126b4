package IE.Iona.Orbix2.CORBA;

public class IntHolder { public int value; }

package IE.Iona.Orbix2.CORBA;

public class DoubleHolder { public double value; }

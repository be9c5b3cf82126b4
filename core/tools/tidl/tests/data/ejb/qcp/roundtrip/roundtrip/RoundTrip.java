package roundtrip;

import com.tavoware.IFPObjectRef;
import com.tavoware.IFPReply;
import com.tavoware.IFPRequest;
import com.tavoware.ebfp.FPSerializable;
import com.tavoware.types.GX_EB_EXMODE;

// The generated QCP stub and skeleton of the cart joined through an
// in-memory transport: a request's and a reply's payloads go through real
// object streams, invoke() finds the skeleton's method by the request's
// name as the runtime does and calls it. A bean behind the skeleton answers
// known values and throws listed, remote-derived and other exceptions; each
// comes back through the stub as the caller should see it. Exit status 0
// when every check holds.
public class RoundTrip {
  static class Payload implements FPSerializable {
    java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
    public java.io.ObjectOutput getWriter() throws java.io.IOException { return new java.io.ObjectOutputStream(bytes); }
    public java.io.ObjectInput getReader() throws java.io.IOException {
      return new java.io.ObjectInputStream(new java.io.ByteArrayInputStream(bytes.toByteArray()));
    }
  }

  static class Reply implements IFPReply {
    int exmode = GX_EB_EXMODE.GX_EB_EXMODE_NONE;
    java.lang.Throwable ex;
    Payload payload = new Payload();
    boolean dropPayload;
    public int getExceptionMode() { return exmode; }
    public java.lang.Object getPayloadObj() { return dropPayload ? null : payload; }
    public void setException(int exmode, java.lang.Throwable ex) { this.exmode = exmode; this.ex = ex; }
    public java.lang.Throwable getException() { return ex; }
  }

  static class Transport implements IFPObjectRef {
    final java.lang.Object skeleton;
    boolean dropReplyPayload;
    Transport(java.lang.Object skeleton) { this.skeleton = skeleton; }
    public IFPRequest createRequest(String name) {
      return new IFPRequest() {
        final Payload payload = new Payload();
        public java.lang.Object getPayloadObj() { return payload; }
        public IFPReply invoke() {
          Reply reply = new Reply();
          try {
            skeleton.getClass().getMethod(name, IFPRequest.class, IFPReply.class).invoke(skeleton, this, reply);
          } catch (ReflectiveOperationException failure) {
            throw new IllegalStateException("no answer to " + name, failure);
          }
          reply.dropPayload = dropReplyPayload;  // lost on the way back
          return reply;
        }
      };
    }
  }

  static class Bean implements shop.Cart {
    int pinged;
    public int remove() { return 7; }
    public void ping() { ++pinged; }
    public int count() { return 42; }
    public int onlyHidden() { return 5; }
    public char getChar(char c) { return (char)(c + 1); }
    public short getShort(short s) { return (short)(s * 2); }
    public boolean getBool(boolean b) { return !b; }
    public byte getByte(byte b) { return (byte)(b - 1); }
    public float getFloat(float f) { return f / 2; }
    public double getDouble(double d) { return d * 3; }
    public String echo(String text) { return text + "!"; }
    public java.lang.Object hold(java.lang.Object any) { return any; }
    public int sum(int[] values) { int s = 0; for (int v : values) s += v; return s; }
    public byte[] bytes() { return new byte[] {1, 2, 3}; }
    public shop.Key keyOf(shop.Point at) { shop.Key key = new shop.Key(); key.x = at.x; key.y = at.y; return key; }
    public int fill(int count, shop.Key key) throws shop.StockException, java.rmi.RemoteException, shop.CartFull {
      if (count == 1) throw new shop.StockException();
      if (count == 2) throw new shop.CartFull();
      if (count == 3) throw new IllegalStateException("not listed");
      if (count == 4) throw new java.rmi.RemoteException("remote");
      return count + key.x;
    }
  }

  static int failures;
  static void check(boolean holds, String what) {
    if (!holds) {
      ++failures;
      System.out.println("failed: " + what);
    }
  }
  static void throwsAs(Class<?> expected, java.util.concurrent.Callable<?> call, String what) {
    try {
      call.call();
      check(false, what + ": nothing thrown");
    } catch (Exception ex) {
      check(ex.getClass() == expected, what + ": " + ex.getClass().getName() + " thrown");
    }
  }

  public static void main(String[] args) throws Exception {
    Bean bean = new Bean();
    Transport transport = new Transport(new shop.ejb_qcp_skel_Cart(bean));
    shop.ejb_qcp_stub_Cart stub = new shop.ejb_qcp_stub_Cart();
    stub.setFPObjectRef(transport);

    stub.ping();
    check(bean.pinged == 1, "ping reached the bean");
    check(stub.remove() == 7, "remove");
    check(stub.count() == 42, "count");
    check(stub.onlyHidden() == 5, "onlyHidden");
    check(stub.getChar('a') == 'b', "char");
    check(stub.getShort((short)21) == 42, "short");
    check(!stub.getBool(true) == true, "boolean");
    check(stub.getByte((byte)9) == 8, "byte");
    check(stub.getFloat(3f) == 1.5f, "float");
    check(stub.getDouble(1.5) == 4.5, "double");
    check("hi!".equals(stub.echo("hi")), "string");
    java.util.ArrayList<String> list = new java.util.ArrayList<>(java.util.List.of("a", "b"));
    check(list.equals(stub.hold(list)), "object");
    check(stub.sum(new int[] {1, 2, 3}) == 6, "array parameter");
    check(java.util.Arrays.equals(stub.bytes(), new byte[] {1, 2, 3}), "array result");
    shop.Point at = new shop.Point();
    at.x = 3;
    at.y = 4;
    shop.Key key = stub.keyOf(at);
    check(key.x == 3 && key.y == 4, "struct parameter, object result");
    check(stub.fill(10, key) == 13, "two parameters in order");

    throwsAs(shop.StockException.class, () -> stub.fill(1, key), "a listed remote-derived exception");
    throwsAs(shop.CartFull.class, () -> stub.fill(2, key), "a listed user exception");
    throwsAs(java.rmi.RemoteException.class, () -> stub.fill(3, key), "an unlisted exception");
    throwsAs(java.rmi.RemoteException.class, () -> stub.fill(4, key), "a remote exception");

    transport.dropReplyPayload = true;
    throwsAs(java.rmi.UnmarshalException.class, () -> stub.count(), "a reply without payload");
    stub.ping();
    check(bean.pinged == 2, "a void call needs no reply payload");

    System.out.println(failures == 0 ? "round trip passed" : failures + " checks failed");
    System.exit(failures == 0 ? 0 : 1);
  }
}

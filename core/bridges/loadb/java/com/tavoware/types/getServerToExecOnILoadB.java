package com.tavoware.types;

/**
 * What LoadB.getServerToExecOnnative gives: the server's host and port (in/out, the port sign-extended), whether
 * a server was chosen (a byte, sign-extended), and its average and maximum execution times.
 */
public class getServerToExecOnILoadB {
  public int host;
  public int port;
  public int chosen;
  public int avgExecTime;
  public int maxExecTime;

  public getServerToExecOnILoadB() {}
}

package com.tavoware.ejbc;

/** An attribute of an interface (IGXIDLAttribute): handed out and passed on only. */
public class IDLAttribute extends Error {
  public IDLAttribute() {}
}

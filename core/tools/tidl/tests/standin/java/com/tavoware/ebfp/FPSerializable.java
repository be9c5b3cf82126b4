package com.tavoware.ebfp;

public interface FPSerializable {
  java.io.ObjectOutput getWriter() throws java.io.IOException;
  java.io.ObjectInput getReader() throws java.io.IOException;
}

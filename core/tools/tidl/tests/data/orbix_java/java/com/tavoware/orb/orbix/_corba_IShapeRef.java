package com.tavoware.orb.orbix;

import IE.Iona.Orbix2.CORBA.DoubleHolder;
import IE.Iona.Orbix2.CORBA.IntHolder;

public interface _corba_IShapeRef extends _corba_IMiddleRef {
  void Reset();
  int Check(int n);
  int Count(IntHolder n);
  int Both(IntHolder a, DoubleHolder b);
  int Take(_corba_IShapeRef other);
  int Load(sequence_octet data);
  int Hidden(int h, int n);
  int Mark(corba_REFIID id);
  void Spin();
  void Size(IntHolder size);
}

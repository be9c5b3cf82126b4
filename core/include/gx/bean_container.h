// The engine's bean container as the transaction manager sees it: the id of
// a bean object. Its hash, compare and text operations stand third, fifth
// and sixth after QueryInterface, AddRef and Release; the slots between
// them are the container's own.
#pragma once

#include "gx/iids.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXObjectId : IGXObject {
  virtual HRESULT GetKind(unsigned long* out) = 0;
  virtual HRESULT GetLength(unsigned long* out) = 0;
  // A hash of the id; 0 when none is set.
  virtual HRESULT Hash(unsigned long* out) = 0;
  virtual HRESULT GetBytes(unsigned char* buffer, unsigned long size) = 0;
  // Whether `other` names the same object.
  virtual HRESULT Compare(IGXObjectId* other, char* equal) = 0;
  // The id as text, cut to the buffer (256 bytes are enough).
  virtual HRESULT GetText(char* buffer, unsigned long size) = 0;

 protected:
  ~IGXObjectId() = default;
};

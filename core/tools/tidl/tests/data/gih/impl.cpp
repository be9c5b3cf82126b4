// Derives from every generated struct and overrides each of its methods:
// the headers declare what they promise, as pure virtual operations.
struct Hidden;  // marked no_cpp_gen: its own header declares it

#include "IEmpty.h"
#include "IShape.h"
#include "ITet.h"

struct Point { long x; long y; };
typedef long Count;

struct Shape : IShape {
  HRESULT QueryInterface(REFIID, LPVOID __RPC_FAR*) override { return 0; }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT GetClassName(LPSTR __RPC_FAR*) override { return 0; }
  HRESULT getarea(long*) override { return 0; }
  HRESULT setcolour(long) override { return 0; }
  HRESULT getorigin(Point*) override { return 0; }
  HRESULT setorigin(Point) override { return 0; }
  HRESULT getsides(Count*) override { return 0; }
  HRESULT setsides(Count) override { return 0; }
  HRESULT Draw(long, long __RPC_FAR*, Point __RPC_FAR*, IShape __RPC_FAR* __RPC_FAR*, Count) override { return 0; }
  HRESULT Move(Point __RPC_FAR*, long __RPC_FAR*, Count __RPC_FAR*, Hidden __RPC_FAR*) override { return 0; }
  void Stop() override {}
};

struct Empty : IEmpty {};

struct Tet : ITet {
  HRESULT QueryInterface(REFIID, LPVOID __RPC_FAR*) override { return 0; }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  void Run() override {}
};

int main() {
  Shape shape;
  Empty empty;
  Tet tet;
  return 0;
}

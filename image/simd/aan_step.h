#pragma once
// The 1-D AAN step over vector lanes, shared by the SSE2 and AVX2 transforms. Each including
// file supplies its own lane operations; the unnamed namespace keeps the instances apart, so
// code built for one instruction set never stands in for the other.

namespace {

template <class Ops>
inline void AanStep(typename Ops::Vec x[8]) {
  using V = typename Ops::Vec;
  V t10 = Ops::Add(x[0], x[4]);
  V t11 = Ops::Sub(x[0], x[4]);
  V t13 = Ops::Add(x[2], x[6]);
  V t12 = Ops::Sub(Ops::MulSqrt2(Ops::Sub(x[2], x[6])), t13);
  V e0 = Ops::Add(t10, t13);
  V e3 = Ops::Sub(t10, t13);
  V e1 = Ops::Add(t11, t12);
  V e2 = Ops::Sub(t11, t12);
  V z13 = Ops::Add(x[5], x[3]);
  V z10 = Ops::Sub(x[5], x[3]);
  V z11 = Ops::Add(x[1], x[7]);
  V z12 = Ops::Sub(x[1], x[7]);
  V o7 = Ops::Add(z11, z13);
  V o11 = Ops::MulSqrt2(Ops::Sub(z11, z13));
  V w = Ops::Mul0_765367(Ops::Sub(z10, z12));
  V p = Ops::Sub(Ops::Mul1_082392(z12), w);
  V m = Ops::Sub(w, Ops::Mul2_613126(z10));
  V o6 = Ops::Sub(p, o7);
  V o5 = Ops::Sub(o11, o6);
  V o4 = Ops::Add(m, o5);
  x[0] = Ops::Add(e0, o7);
  x[7] = Ops::Sub(e0, o7);
  x[1] = Ops::Add(e1, o6);
  x[6] = Ops::Sub(e1, o6);
  x[2] = Ops::Add(e2, o5);
  x[5] = Ops::Sub(e2, o5);
  x[4] = Ops::Add(e3, o4);
  x[3] = Ops::Sub(e3, o4);
}

}  // namespace

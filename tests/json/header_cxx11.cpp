// The public JSON header must compile as C++11 for hosts on older compilers.
// This file is built with the C++11 standard only; it is never run.
#include "tarnwick/json.h"

namespace {

TarnwickLib::CHCString Example() {
  TarnwickLib::CMyJsonObj o;
  o.AddItem("a", 1);
  return o.CreateJson(false);
}

}  // namespace

TarnwickLib::CHCString (*const kJsonHeaderCxx11Example)() = &Example;

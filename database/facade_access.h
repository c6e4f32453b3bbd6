// The two ways the facade makes the objects it hands out: a new reference-
// counted object of one exact class, whose only reference goes to the
// returned pointer, and a new empty JSON object that the caller owns.
#ifndef TARNWICK_DATABASE_FACADE_ACCESS_H_
#define TARNWICK_DATABASE_FACADE_ACCESS_H_

#include "tarnwick/database.h"

namespace TarnwickLib {
namespace internal {

// Befriended by every facade class whose constructor is protected.
struct FacadeAccess {
  template <class T>
  static T* Construct() {
    return new T();
  }
};

}  // namespace internal

namespace database {

// A new T in its initial state. The pointer takes over the object's initial
// reference, so it holds the only one; the result converts to a pointer of
// any base of T that an operation declares.
template <class T>
CHCObjPtr<T> NewObject() {
  return CHCObjPtr<T>(internal::FacadeAccess::Construct<T>());
}

// A new, empty JSON object; the caller owns it.
inline CMyJsonObj* NewJsonObject() { return new CMyJsonObj(); }

}  // namespace database
}  // namespace TarnwickLib

#endif  // TARNWICK_DATABASE_FACADE_ACCESS_H_

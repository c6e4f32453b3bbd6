// The two ways the facade makes the objects it hands out: a new reference-
// counted object of one exact class, whose only reference goes to the
// returned pointer, and a new empty JSON object that the caller owns; and
// the way it gives back the pointer arguments it keeps nothing of.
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

// Releases a pointer argument that the operation keeps nothing of, before
// the operation returns: when the argument held the last reference, the
// object is gone by the time the caller has the result. (Left to the
// parameter's destructor, the release would come at the end of the caller's
// statement, or earlier, as the platform's calling convention decides.)
template <class T>
void Consume(CHCObjPtr<T>& argument) {
  argument.reset();
}

}  // namespace database
}  // namespace TarnwickLib

#endif  // TARNWICK_DATABASE_FACADE_ACCESS_H_

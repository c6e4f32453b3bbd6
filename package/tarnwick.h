// The tools object behind _Tarnwick.
#ifndef TARNWICK_PACKAGE_TARNWICK_H_
#define TARNWICK_PACKAGE_TARNWICK_H_

#include "tarnwick/package.h"

namespace TarnwickLib {

class CTarnwick : public ITarnwick {
 public:
  IPackageReadWrite* Open(CString path, bool create) override;
  bool Close(IPackageReadWrite* stream) override;
};

}  // namespace TarnwickLib

#endif  // TARNWICK_PACKAGE_TARNWICK_H_

// _Tarnwick and the tools object that opens and closes package streams.
#include "package/tarnwick.h"

#include <memory>

#include "package/package_read_write.h"

namespace TarnwickLib {

ITarnwick::~ITarnwick() {}

IPackageReadWrite* CTarnwick::Open(CString path, bool create) {
  std::unique_ptr<CPackageReadWrite> stream(new CPackageReadWrite);
  if (!stream->OpenFile(path, create)) return nullptr;
  return stream.release();
}

bool CTarnwick::Close(IPackageReadWrite* stream) {
  // A stream of the host's own making has no file of ours to close.
  CPackageReadWrite* ours = dynamic_cast<CPackageReadWrite*>(stream);
  if (ours == nullptr) return false;
  ours->CloseFile();
  return true;
}

extern "C" ITarnwick* _Tarnwick(void* /*reserved*/) {
  static CTarnwick tools;
  return &tools;
}

}  // namespace TarnwickLib

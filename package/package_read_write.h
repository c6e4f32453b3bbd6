// The package stream over one file (see tarnwick/package.h for the contract
// and the byte layout of every value).
#ifndef TARNWICK_PACKAGE_PACKAGE_READ_WRITE_H_
#define TARNWICK_PACKAGE_PACKAGE_READ_WRITE_H_

#include <cstdint>

#include "platform/file.h"
#include "tarnwick/package.h"

namespace TarnwickLib {

// Its only state is the file: the open descriptor and its position.
class CPackageReadWrite : public IPackageReadWrite, private platform::File {
 public:
  CPackageReadWrite() = default;
  ~CPackageReadWrite() override = default;  // the file part closes itself

  // With `create`: create or empty the file, for reading and writing;
  // without: open an existing file for reading. False when it fails.
  bool OpenFile(const char* path, bool create);
  void CloseFile();

  unsigned long long Truncate() override;
  unsigned long long SeekToBegin() override;
  unsigned long long GetLength() override;
  bool WriteData(const void* data, int size) override;
  bool WriteValue1(int v) override;
  bool WriteValue2(int v) override;
  bool WriteValue3(float v) override;
  bool WriteValue4(double v) override;
  bool WriteValue5(int v) override;
  bool WriteString(CString text) override;
  bool WriteValue7(unsigned int v) override;
  bool WriteValue8(long long v) override;
  bool WriteValue9(char v) override;
  bool WriteValue10(int v) override;
  bool ReadData(void* data, int size) override;
  bool ReadValue1(int* v) override;
  bool ReadValue2(unsigned char* v) override;
  bool ReadValue3(float* v) override;
  bool ReadValue4(double* v) override;
  bool ReadValue5(int* v) override;
  bool ReadString(CString& text) override;
  bool ReadValue7(unsigned int* v) override;
  bool ReadValue8(long long* v) override;
  bool ReadValue9(char* v) override;
  bool ReadValue10(int* v) override;

 private:
  template <class T>
  bool WriteTyped(T v);
  template <class T>
  bool ReadTyped(T* v);
  std::uint64_t BytesLeft() const;
};

}  // namespace TarnwickLib

#endif  // TARNWICK_PACKAGE_PACKAGE_READ_WRITE_H_

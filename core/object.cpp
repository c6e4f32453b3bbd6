// Object base, error status and class record.
#include <cstring>

#include "tarnwick/core.h"

namespace TarnwickLib {

// The private record behind every CHCObject.
struct CHCObjectRecord {
  virtual ~CHCObjectRecord() = default;
  int references = 1;
  CHCObject::EErrorStatus code = CHCObject::eNoError;
  CHCString message;
};

CHCObject::CHCObject() : m_pRecord(new CHCObjectRecord()) {}

// A copy is a new object: one reference of its own and a copy of the status.
CHCObject::CHCObject(const CHCObject& src) : m_pRecord(new CHCObjectRecord()) {
  m_pRecord->code = src.m_pRecord->code;
  m_pRecord->message = src.m_pRecord->message;
}

// Assignment copies the error status; the reference count belongs to the
// object and stays.
CHCObject& CHCObject::operator=(const CHCObject& src) {
  if (this != &src) {
    m_pRecord->code = src.m_pRecord->code;
    m_pRecord->message = src.m_pRecord->message;
  }
  return *this;
}

CHCObject::~CHCObject() { delete m_pRecord; }

void CHCObject::AddRef() { ++m_pRecord->references; }

void CHCObject::Release() {
  if (--m_pRecord->references <= 0) delete this;
}

void CHCObject::SetError(EErrorStatus code, const char* message) const {
  m_pRecord->code = code;
  m_pRecord->message = message;
}

void CHCObject::SetErrorCode(EErrorStatus code) const { m_pRecord->code = code; }
void CHCObject::SetErrorMsg(const char* message) const { m_pRecord->message = message; }
CHCObject::EErrorStatus CHCObject::GetErrorCode() const { return m_pRecord->code; }
const char* CHCObject::GetErrorMsg() const { return m_pRecord->message; }
int CHCObject::GetRefCount() const { return m_pRecord->references; }

namespace {
char* CopyName(const char* name) {
  if (name == nullptr) return nullptr;
  const std::size_t n = std::strlen(name) + 1;
  char* copy = new char[n];
  std::memcpy(copy, name, n);
  return copy;
}
}  // namespace

CHCObjClass::CHCObjClass(const char* name, CHCObjClass* base)
    : m_lpszClassName(CopyName(name)), m_pBaseClass(base) {}

CHCObjClass::CHCObjClass(const CHCObjClass& src)
    : m_lpszClassName(CopyName(src.m_lpszClassName)), m_pBaseClass(src.m_pBaseClass) {}

CHCObjClass::~CHCObjClass() { delete[] m_lpszClassName; }

CHCObjClass& CHCObjClass::operator=(const CHCObjClass& src) {
  if (this != &src) {
    char* copy = CopyName(src.m_lpszClassName);
    delete[] m_lpszClassName;
    m_lpszClassName = copy;
    m_pBaseClass = src.m_pBaseClass;
  }
  return *this;
}

}  // namespace TarnwickLib

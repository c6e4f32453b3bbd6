// The entry point, connection parameters and data sources.
#include <atomic>
#include <new>

#include "database/facade_access.h"

namespace TarnwickLib {

namespace {

// Factory objects are never destroyed: nothing in the interface can release
// one. Each is built inside a node of a list whose head is a static pointer,
// so every factory stays reachable until the process ends and the leak
// checker sees it as the live object it is. Nothing reads the list.
struct FactoryNode {
  // Set by KeepReachable before the node becomes visible through the head, and not changed after
  // that.
  FactoryNode* next;
  // Raw storage, aligned for the factory that GetInstance builds in it with placement new.
  // Deleting a node would free the memory without running the factory's destructor.
  alignas(CHCDBDataSourceFactory) unsigned char object[sizeof(CHCDBDataSourceFactory)];
};

// Constant-initialised, so GetInstance can already be called from the initialisers of other
// statics.
std::atomic<FactoryNode*> g_factories{nullptr};

// Lock-free push at the head of the list. When another thread gets in first, compare_exchange_weak
// writes the head it found into node->next, so the loop body can stay empty. For example, with
// head A and two threads pushing B and C, if B wins, C's exchange fails, its next becomes B, and
// the retry gives C, B, A. Nodes are never removed, so a head that compares equal is still the
// same node.
void KeepReachable(FactoryNode* node) {
  node->next = g_factories.load(std::memory_order_relaxed);
  while (!g_factories.compare_exchange_weak(node->next, node, std::memory_order_release,
                                            std::memory_order_relaxed)) {
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CHCDBDataSourceFactory
// ---------------------------------------------------------------------------

CHCDBDataSourceFactory::CHCDBDataSourceFactory() {}
CHCDBDataSourceFactory::~CHCDBDataSourceFactory() {}

// Each call builds another factory, so two calls return different pointers, and memory grows with
// every call. The pointer lies inside a FactoryNode and is not what new returned, so a caller must
// not delete it.
CHCDBDataSourceFactory* CHCDBDataSourceFactory::GetInstance(bool) {
  FactoryNode* node = new FactoryNode;
  CHCDBDataSourceFactory* factory = new (node->object) CHCDBDataSourceFactory();
  KeepReachable(node);
  return factory;
}

// Has no effect, so the factory pointer stays valid after this call and repeated calls are
// harmless.
void CHCDBDataSourceFactory::Destroy() {}

// The connection info is not read, so a null pointer gives the same result as a filled one.
CHCObjPtr<CHCDBDataSource> CHCDBDataSourceFactory::OpenDatasource(
    const CHCDBConnectionInfo*) const {
  return database::NewObject<CHCDBDataSource>();
}

CHCObjPtr<CHCDBDataSource> CHCDBDataSourceFactory::OpenDatasourceByStr(const char*) const {
  return database::NewObject<CHCDBDataSource>();
}

// Null for every call, so check it before using it as a string.
const char* CHCDBDataSourceFactory::GetLastError() const { return nullptr; }

// ---------------------------------------------------------------------------
// CHCDBConnectionInfo
// ---------------------------------------------------------------------------

CHCDBConnectionInfo::CHCDBConnectionInfo() {}
// Deliberately the default CHCObject constructor: the copy starts with a
// record of its own and none of the source's error status.
CHCDBConnectionInfo::CHCDBConnectionInfo(const CHCDBConnectionInfo&) : CHCObject() {}
CHCDBConnectionInfo::~CHCDBConnectionInfo() {}
// Copies no parameter and leaves the target's own record alone, in line with the copy constructor
// above.
const CHCDBConnectionInfo& CHCDBConnectionInfo::operator=(const CHCDBConnectionInfo&) {
  return *this;
}

// The setters accept any argument, null included, and store nothing. After SetPort(1234) returns
// true, GetPort() still gives 0.
bool CHCDBConnectionInfo::SetServer(const char*) { return true; }
bool CHCDBConnectionInfo::SetInstance(const char*) { return true; }
bool CHCDBConnectionInfo::SetDatabase(const char*) { return true; }
bool CHCDBConnectionInfo::SetUserName(const char*) { return true; }
bool CHCDBConnectionInfo::SetPassword(const char*) { return true; }
bool CHCDBConnectionInfo::SetPort(int) { return true; }
bool CHCDBConnectionInfo::SetConnectionType(EConnectionType) { return true; }
// The text getters return null rather than an empty string, so their results cannot go straight to
// strlen or a std::string.
const char* CHCDBConnectionInfo::GetServer() const { return nullptr; }
const char* CHCDBConnectionInfo::GetInstance() const { return nullptr; }
const char* CHCDBConnectionInfo::GetDatabase() const { return nullptr; }
const char* CHCDBConnectionInfo::GetUserNameA() const { return nullptr; }
const char* CHCDBConnectionInfo::GetPassword() const { return nullptr; }
int CHCDBConnectionInfo::GetPort() const { return 0; }
CHCDBConnectionInfo::EConnectionType CHCDBConnectionInfo::GetConnectionType() const {
  return eDefaultConnection;
}
bool CHCDBConnectionInfo::FromConnectionString(const char*) { return true; }
// The caller's pointer is not written, so it needs a defined value before the call.
bool CHCDBConnectionInfo::ToConnectionString(char**) const { return true; }

// ---------------------------------------------------------------------------
// CHCDBDataSource
// ---------------------------------------------------------------------------

CHCDBDataSource::CHCDBDataSource() {}
CHCDBDataSource::~CHCDBDataSource() {}

// These answer true, unlike the defaults of CHCDBDataSourceImp, which answer false, and they do
// not forward to it. No transaction state is kept, so a commit without a begin also returns true.
bool CHCDBDataSource::BeginTransaction() { return true; }
bool CHCDBDataSource::CommitTransaction() { return true; }
bool CHCDBDataSource::RollbackTransaction() { return true; }
bool CHCDBDataSource::IsSupportTransaction() const { return true; }
bool CHCDBDataSource::Close() { return true; }
bool CHCDBDataSource::ExecuteSQL(const char*) { return true; }
bool CHCDBDataSource::DeleteTable(const char*) { return true; }

// Made anew on each call; it is not the info that was passed to OpenDatasource.
CHCObjPtr<CHCDBConnectionInfo> CHCDBDataSource::GetConnectionInfo() const {
  return database::NewObject<CHCDBConnectionInfo>();
}
CHCObjPtr<CHCDataset> CHCDBDataSource::OpenDataset() const {
  return database::NewObject<CHCDataset>();
}
CHCObjPtr<CHCDataset> CHCDBDataSource::CreateDataset() { return database::NewObject<CHCDataset>(); }
CHCObjPtr<CHCTable> CHCDBDataSource::OpenTable(const char*) const {
  return database::NewObject<CHCTable>();
}
// Neither the strings nor the field collection is read or kept, so the collection remains the
// caller's to manage.
CHCObjPtr<CHCTable> CHCDBDataSource::CreateTable(const char*, const char*,
                                                 const CHCFieldCollection*) {
  return database::NewObject<CHCTable>();
}

}  // namespace TarnwickLib

// The back-end interfaces are implemented elsewhere; the library provides
// their constructors and destructors and the default transaction operations
// of a data source, for back ends without transactions.
#include "tarnwick/database.h"

namespace TarnwickLib {

CHCBlobImp::CHCBlobImp() {}
CHCBlobImp::~CHCBlobImp() {}
CHCRowImp::CHCRowImp() {}
CHCRowImp::~CHCRowImp() {}
CHCCursorImp::CHCCursorImp() {}
CHCCursorImp::~CHCCursorImp() {}
CHCTableImp::CHCTableImp() {}
CHCTableImp::~CHCTableImp() {}
CHCDBDataSourceFactoryImp::CHCDBDataSourceFactoryImp() {}
CHCDBDataSourceFactoryImp::~CHCDBDataSourceFactoryImp() {}

CHCDBDataSourceImp::CHCDBDataSourceImp() {}
CHCDBDataSourceImp::~CHCDBDataSourceImp() {}
bool CHCDBDataSourceImp::BeginTransaction() { return false; }
bool CHCDBDataSourceImp::CommitTransaction() { return false; }
bool CHCDBDataSourceImp::RollbackTransaction() { return false; }
bool CHCDBDataSourceImp::IsSupportTransaction() const { return false; }

}  // namespace TarnwickLib

// Hosts on older compilers include the facade header as C++11. This file is
// built with the C++11 standard only; it is never run.
#include "tarnwick/database.h"

namespace {

bool Example() {
  TarnwickLib::CHCDBDataSourceFactory* factory =
      TarnwickLib::CHCDBDataSourceFactory::GetInstance(true);
  TarnwickLib::CHCObjPtr<TarnwickLib::CHCDBDataSource> source = factory->OpenDatasourceByStr("");
  TarnwickLib::CHCObjPtr<TarnwickLib::CHCDataset> dataset = source->OpenDataset();
  TarnwickLib::CHCBVRegion region(0.0, 0.0, 1.0, 1.0, 0.0, 10.0, true);
  return dataset->GetCoordSysTable().get() != 0 && region.MaxHeigh() == 0.0;
}

}  // namespace

bool (*const kDatabaseHeaderCxx11Example)() = &Example;

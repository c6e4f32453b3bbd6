#include "bindings.h"
namespace tarnwick_python {}
